#pragma once

#include <QObject>

#include <atomic>
#include <memory>

// Tells the thread of the Qt event loop when the process is asked to end from outside. On POSIX systems:
// SIGTERM, SIGHUP (the session ends) and SIGINT (Ctrl+C). On Windows: Ctrl+C, Ctrl+Break and the closing of
// the console window, the user's logoff and the system's shutdown (as console events, and as
// WM_ENDSESSION to a hidden window of its own, which is what a program without a console gets). While one
// exists, those requests no longer end the process at once; a second request does. One at a time.
class TerminationRequests : public QObject {
    Q_OBJECT

public:
    explicit TerminationRequests(QObject *parent = nullptr);
    // Gives the requests back their earlier handling.
    ~TerminationRequests() override;

    bool Received() const { return m_request != 0; }
    // Once the program has done what it must: ends the process as the request would have ended it without
    // this object, so that whoever sent it sees the same. Where the system waits for the answer to its
    // request before it ends the process (a logoff, a shutdown), the answer is given now; it is given
    // without the program after a few seconds, so that the system never shows the program as holding it
    // up. Returns when no request came, or when the system ends the process itself.
    void EndAsRequested();

signals:
    void requested();

private slots:
    // On the thread of the event loop: a request came.
    void Arrived();

private:
    // The system's side: what its handlers write to or wait on.
    struct Watch;

    std::unique_ptr<Watch> m_watch;
    std::atomic<int> m_request {0}; // the system's code for the first request: a signal's number, an event's
};
