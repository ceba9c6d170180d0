#pragma once

#include "Property.h"
#include "TComponent.h"

#include <QLineEdit>

// A single-line edit box holding 8-bit text. Whatever reaches it (typed, pasted, set by the program or
// through accessibility) stays one line: a line break (CR LF counts as one), a tab and every other control
// character becomes a single space. It holds at most MaxLength characters.
class TEdit : public QLineEdit, public TControl {
public:
    // Qt's own default, far beyond any name or class: a pasted megabyte would otherwise be laid out again
    // on every blink of the cursor and keep a core busy while the box has the focus.
    static constexpr int MaxLength = 32767;

    explicit TEdit(QWidget *parent = nullptr);

    // The text with line breaks and other control characters turned into single spaces.
    static QString OneLine(QString text);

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
