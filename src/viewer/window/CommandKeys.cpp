/*
 * Acts on ShortcutOverride, which Qt sends to the focused widget before looking up shortcuts; a
 * widget that accepts it keeps the key as ordinary input.
 */
#include "viewer/window/CommandKeys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

CommandKeys::CommandKeys(const QWidget *window, const QList<QAction *> &commands)
    : m_window(window)
    , m_commands(commands)
{
    qApp->installEventFilter(this);
}

CommandKeys::~CommandKeys()
{
    qApp->removeEventFilter(this);
}

bool CommandKeys::eventFilter(QObject *watched, QEvent *event)
{
    // Left unaccepted here, the key goes to the window's command.
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == m_window) {
        const QKeySequence key(static_cast<QKeyEvent *>(event)->keyCombination());
        for (const QAction *command : std::as_const(m_commands)) {
            // A disabled command claims nothing, so its key stays with the widget.
            if (command->isEnabled() && command->shortcuts().contains(key)) {
                // Returning true stops the event here, before the widget could accept it.
                event->ignore();
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
