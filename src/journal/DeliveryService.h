#pragma once

#include "JournalUri.h"
#include "NetworkWatchdog.h"

#include <QString>

#include <map>

// The PC's delivery service (testmark-deliver): sends what the users' programs left in the machine's drop
// folder to the journal's server, pass after pass; removes what the server has and sets aside what it will
// not take (<id>.held, reported to the system log). A file that fails while the server answers (another
// session holds its id, its owner holds a lease on it) waits for a growing pause of its own while the
// pass goes on with the rest: no one file stalls the others. A new file is noticed within a second; a server
// that is away is asked again after the journal's growing pause. Every network step is bounded. A step that
// cannot be ended (a server that stopped while Qt's driver set a new connection up, before its socket is
// handed out) ends the service with an error, and the system starts it again (the unit's Restart=on-failure);
// the attempts wait in the folder meanwhile.
class DeliveryService {
public:
    // The exit code of a service that ended because a step could not be ended (EX_TEMPFAIL).
    static constexpr int Stuck = 75;

    DeliveryService(JournalUri uri, QString folder);
    ~DeliveryService();
    DeliveryService(const DeliveryService &) = delete;
    DeliveryService &operator=(const DeliveryService &) = delete;

    // once: one pass, then 0 when nothing is left waiting, 1 otherwise. Without once it never returns.
    int Run(bool once);

private:
    // One pass over the folder; false when the server could not be reached (reason says why).
    bool Pass(QString *reason);
    bool Open(QString *reason);
    void Close();
    // Whether the open connection still answers, after a failed step.
    bool Answers();
    // The file is tried again after a pause that grows with each failure of its own.
    void Later(const QString &path, const QString &why);

    // A file waiting for its next try.
    struct Deferred {
        NetworkWatchdog::Clock::time_point due;
        int failures = 0;
    };

    const JournalUri m_uri;
    const QString m_folder;
    bool m_open = false;
    std::map<QString, Deferred> m_deferred;
    NetworkWatchdog m_watchdog;
};
