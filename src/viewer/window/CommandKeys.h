#pragma once

#include <QList>
#include <QObject>

class QAction;
class QWidget;

// A window's commands take their keys wherever the focus is in it: a line edit takes Ctrl+E (the end of the
// line) and other keys for itself before the window's shortcuts see them. Listens to the whole application
// while it lives.
class CommandKeys : public QObject {
public:
    // commands: the window's actions whose keys win over its widgets' own.
    CommandKeys(const QWidget *window, const QList<QAction *> &commands);
    ~CommandKeys() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const QWidget *m_window;
    QList<QAction *> m_commands;
};
