#pragma once

#include <QObject>

class QSocketNotifier;

// Tells the thread of the Qt event loop when the process is asked to end from outside: on POSIX systems
// SIGTERM, SIGHUP (the session ends) and SIGINT (Ctrl+C). While one exists, those requests no longer end the
// process at once; a second request does. One at a time.
class TerminationRequests : public QObject {
    Q_OBJECT

public:
    explicit TerminationRequests(QObject *parent = nullptr);
    // Gives the requests back their earlier handling.
    ~TerminationRequests() override;

    bool Received() const { return m_signal != 0; }
    // Once the program has done what it must: ends the process as the request would have ended it without
    // this object, so that whoever sent it sees the same. Returns when no request came.
    void EndAsRequested();

signals:
    void requested();

private:
    void ReadRequest();

    QSocketNotifier *m_notifier = nullptr;
    int m_signal = 0;
};
