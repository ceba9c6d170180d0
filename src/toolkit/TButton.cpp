/*
 * Turns Qt's clicked signal into OnClick, run through Dispatch. Mouse, Space, mnemonic and the
 * Enter handling below all end in that one signal, so a press has a single path to the handler.
 * Names the button does not know pass on to TControl.
 */
#include "TButton.h"

#include "Dispatch.h"
#include "base/Win1251.h"

#include <QJsonValue>
#include <QKeyEvent>

TButton::TButton(QWidget *parent)
    : QPushButton(parent)
{
    setAutoDefault(false);
    setDefault(false);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A copy, so that a handler may replace OnClick while it runs.
        const TNotifyEvent handler = OnClick;
        Dispatch::Notify(handler, this);
    });
}

bool TButton::ApplyProperty(const QString &name, const QJsonValue &value)
{
    if (name == QLatin1String("Caption")) {
        SetCaption(Win1251::FromDisplay(value.toString()));
        return true;
    }
    return TControl::ApplyProperty(name, value);
}

bool TButton::ApplyEvent(const QString &name, TNotifyEvent handler)
{
    if (name == QLatin1String("OnClick")) {
        OnClick = std::move(handler);
        return true;
    }
    return TControl::ApplyEvent(name, std::move(handler));
}

AnsiString TButton::GetCaption() const
{
    return m_caption;
}

void TButton::SetCaption(const AnsiString &text)
{
    // The 8-bit caption is kept apart from Qt's text, so GetCaption returns exactly the bytes that
    // were set.
    if (!Assign(m_caption, text))
        return;
    setText(Win1251::ToDisplay(text));
}

// QPushButton leaves Enter to a dialog's default button; here the focused button takes it itself.
void TButton::keyPressEvent(QKeyEvent *event)
{
    // Enter on the numeric keypad carries KeypadModifier; masking it lets that key count as
    // unmodified.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && modifiers == Qt::NoModifier) {
        event->accept();
        // Repeats from a held key are accepted but do not click, so holding Enter runs OnClick
        // once.
        if (!event->isAutoRepeat())
            click();
        return;
    }
    QPushButton::keyPressEvent(event);
}
