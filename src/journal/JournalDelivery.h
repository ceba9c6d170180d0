#pragma once

#include "JournalAttempt.h"
#include "JournalUri.h"
#include "JournalWorker.h"
#include "NetworkWatchdog.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

// The delivery of a PostgreSQL journal to its server, on a thread of its own: a round sends every attempt
// that has ended from the spools this run knows (and those no spool took, kept in memory) and removes from a
// spool what the server has. The spool never waits for it. A server that is away is asked again after a short
// and growing pause; every network step is bounded by a watchdog.
//
// At the program's end it gets a last round of a few seconds, and what is left goes to the machine's drop
// folder. One wait cannot be bounded: a server that stops answering while Qt's driver sets up a new
// connection, before the connection's socket is handed out. The end then does not wait for the thread: it is
// left to end by itself, touching only what it owns (the delivery is shared with it), and what it was
// sending stays in the spool or the drop folder, sent again later; the server takes a repeat as delivered.
class JournalDelivery {
public:
    using Clock = std::chrono::steady_clock;
    // An attempt is on the server now (where: the server, for the user).
    using Delivered = std::function<void(const QString &attemptId, const QString &where)>;

    // The pauses between rounds while the server is away: seconds, then growing to a minute.
    static std::chrono::milliseconds RetryDelay(int failures);
    // How long one network step may take.
    static constexpr std::chrono::milliseconds NetworkStep {10000};
    // How long past its last round's deadline the end waits for the thread before it leaves it behind.
    static constexpr std::chrono::milliseconds Grace {1500};

    // run: the id of this run of the program, owner of the running attempts it spools. dropFolder: empty to
    // keep everything in the spools.
    JournalDelivery(JournalUri uri, QString run, QString dropFolder, Delivered delivered);
    JournalDelivery(const JournalDelivery &) = delete;
    JournalDelivery &operator=(const JournalDelivery &) = delete;

    // Starts the thread, which shares the delivery; its first round sends what earlier runs left.
    static void Start(const std::shared_ptr<JournalDelivery> &delivery);

    // From the spool thread: a spool to deliver from; the one written to now (for the system log); an attempt
    // that ended and that no spool took; how many items handed over to the journal are spooled now.
    void AddSpool(const QString &path);
    void SetCurrentSpool(const QString &path);
    void Keep(const JournalAttempt &attempt);
    void Spooled(quint64 items);

    // Asks for a round once the first `items` handed over are spooled; its number.
    quint64 Ask(quint64 items);
    // False when the round has not ended by `until`.
    bool WaitForRound(quint64 round, Clock::time_point until);

    // The program ends, the spool is written: the last round until `deadline`, then the drop folder. Returns
    // within Grace after the deadline; false when it left the thread behind.
    bool Finish(Clock::time_point deadline);

    // The process is ending (exit() runs): a thread left behind that wakes now leaves Qt's globals alone.
    static void ProcessEnds();

private:
    enum class Round { Done, ServerAway, LeftBehind };

    void Run();
    Round DeliverRound();
    bool Send(const JournalAttempt &attempt, const std::function<void()> &delivered,
        const std::function<void(const QString &)> &held, bool *serverAway);
    bool OpenServer(QString *reason);
    void CloseServer();
    void HandOver();
    bool LeftBehind();
    bool Late();
    Clock::time_point StepDeadline();
    void Tell(const QString &attemptId);
    void LogServerAway(const QString &reason);
    void LogHeld(const JournalAttempt &attempt, const QString &why);

    const JournalUri m_uri;
    const QString m_run;
    const QString m_dropFolder;
    const QString m_connection;

    // Under the worker's lock, which counts the rounds asked for and done; stopping once the end has come.
    bool m_handingOver = false; // the last round is over: only the drop folder is left
    std::optional<Clock::time_point> m_deadline;
    quint64 m_needSpooled = 0;
    quint64 m_spooled = 0;
    std::set<QString> m_spools;
    QString m_currentSpool;
    std::map<QString, JournalAttempt> m_memory;

    std::mutex m_tellMutex;
    Delivered m_delivered; // cleared when the thread is left behind

    // The thread's own.
    bool m_serverOpen = false;
    int m_failures = 0;
    bool m_awayLogged = false;
    NetworkWatchdog m_watchdog;

    JournalWorker m_worker {QStringLiteral("delivery")};
    static std::atomic<bool> s_processEnding;
};
