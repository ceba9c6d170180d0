#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWindow>
#include <unistd.h>

// Ends the process the moment a top-level window is first exposed (on screen, or in the offscreen
// platform's backing store), so that a start-up variant measures nothing after its first window.
class FirstExpose : public QObject {
public:
    FirstExpose() { QCoreApplication::instance()->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose) {
            if (auto *window = qobject_cast<QWindow *>(watched); window && window->isExposed())
                ::_exit(0);
        }
        return false;
    }
};
