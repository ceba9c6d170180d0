#pragma once

#include "Property.h"
#include "TComponent.h"

#include <QLineEdit>

// A single-line edit box holding 8-bit text.
class TEdit : public QLineEdit, public TControl {
public:
    explicit TEdit(QWidget *parent = nullptr);

    QWidget *Widget() override { return this; }
    bool ApplyProperty(const QString &name, const QJsonValue &value) override;

    AnsiString GetText() const;
    void SetText(const AnsiString &text);
    bool GetAutoSelect() const;
    void SetAutoSelect(const bool &autoSelect);

    // What the user typed; a character that Windows-1251 cannot hold reads as "?".
    TProperty<TEdit, AnsiString, &TEdit::GetText, &TEdit::SetText> Text {this};
    // On: gaining the focus other than by a mouse click (Tab, Backtab, window activation, a program's
    // request) selects the whole text, so that typing replaces it.
    TProperty<TEdit, bool, &TEdit::GetAutoSelect, &TEdit::SetAutoSelect> AutoSelect {this};

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    bool m_autoSelect = true;
};
