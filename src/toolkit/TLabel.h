#pragma once

#include "Property.h"
#include "TComponent.h"

#include <QLabel>

// A line of static text, left-aligned at the top, never wrapped, painted opaque in its parent's colour.
class TLabel : public QLabel, public TControl {
public:
    explicit TLabel(QWidget *parent = nullptr);

    QWidget *Widget() override { return this; }
    bool ApplyProperty(const QString &name, const QJsonValue &value) override;

    AnsiString GetCaption() const;
    void SetCaption(const AnsiString &text);
    bool GetAutoSize() const;
    void SetAutoSize(const bool &autoSize);
    bool GetShowAccelChar() const;
    void SetShowAccelChar(const bool &show);

    TProperty<TLabel, AnsiString, &TLabel::GetCaption, &TLabel::SetCaption> Caption {this};
    // On: after every change of text or font the size follows the text; left and top stay where they are.
    TProperty<TLabel, bool, &TLabel::GetAutoSize, &TLabel::SetAutoSize> AutoSize {this};
    // On: a single "&" is hidden and underlines the next character, "&&" shows one "&".
    TProperty<TLabel, bool, &TLabel::GetShowAccelChar, &TLabel::SetShowAccelChar> ShowAccelChar {this};

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void ShowCaption();
    void AdjustBounds();

    AnsiString m_caption;
    QString m_painted; // the shown text marked for the painter while a character is underlined, else empty
    bool m_autoSize = true;
    bool m_showAccelChar = true;
};
