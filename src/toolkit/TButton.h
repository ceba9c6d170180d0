#pragma once

#include "Property.h"
#include "TComponent.h"

#include <QPushButton>

// A push button. It is never a default button: Enter presses it only while it has the focus, as Space does.
class TButton : public QPushButton, public TControl {
public:
    explicit TButton(QWidget *parent = nullptr);

    QWidget *Widget() override { return this; }
    bool ApplyProperty(const QString &name, const QJsonValue &value) override;
    bool ApplyEvent(const QString &name, TNotifyEvent handler) override;

    AnsiString GetCaption() const;
    void SetCaption(const AnsiString &text);

    // A single "&" marks the mnemonic (Alt and the letter press the button), "&&" shows one "&".
    TProperty<TButton, AnsiString, &TButton::GetCaption, &TButton::SetCaption> Caption {this};
    // Runs once per press: mouse click, Space, Enter or Return while focused, or the mnemonic.
    TNotifyEvent OnClick;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    AnsiString m_caption;
};
