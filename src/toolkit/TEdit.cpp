#include "TEdit.h"

#include "base/Win1251.h"

#include <QFocusEvent>
#include <QJsonValue>
#include <limits>

TEdit::TEdit(QWidget *parent)
    : QLineEdit(parent)
{
    // No length limit: QLineEdit would otherwise cut every text at 32767 characters.
    setMaxLength(std::numeric_limits<int>::max());
}

bool TEdit::ApplyProperty(const QString &name, const QJsonValue &value)
{
    if (name == QLatin1String("Text")) {
        SetText(Win1251::FromDisplay(value.toString()));
        return true;
    }
    if (name == QLatin1String("AutoSelect")) {
        SetAutoSelect(value.toBool());
        return true;
    }
    return TControl::ApplyProperty(name, value);
}

AnsiString TEdit::GetText() const
{
    return Win1251::FromDisplay(text());
}

void TEdit::SetText(const AnsiString &text)
{
    // Compared as shown, so that "?" still replaces a character that only reads as "?".
    const QString shown = Win1251::ToDisplay(text);
    if (shown == this->text())
        return;
    setText(shown);
    // A new text is shown from its beginning, not scrolled to its end.
    setCursorPosition(0);
}

bool TEdit::GetAutoSelect() const
{
    return m_autoSelect;
}

void TEdit::SetAutoSelect(const bool &autoSelect)
{
    m_autoSelect = autoSelect;
}

void TEdit::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    const bool keyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::ShortcutFocusReason;
    if (keyboard && !m_autoSelect) {
        // QLineEdit selects everything on keyboard focus by itself; without AutoSelect it must not.
        QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
        QLineEdit::focusInEvent(&plain);
        return;
    }
    QLineEdit::focusInEvent(event);
    // A mouse click places the cursor where it lands; the focus coming back after a context menu keeps
    // the selection the user had.
    if (m_autoSelect && reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason)
        selectAll();
}
