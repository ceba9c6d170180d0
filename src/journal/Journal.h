#pragma once

#include "JournalAttempt.h"
#include "JournalUri.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

class QLockFile;
class QSqlDatabase;

// The running journal of one program run. record() hands an attempt over as it stands and returns at once.
// The spool thread writes it to the local spool, durably (an SQLite file in WAL mode; for a "sqlite:"
// journal that file is the journal): a running attempt at its start and at every answer, so that whatever
// ends the program leaves it broken off with its answers so far. For a PostgreSQL journal the delivery
// thread sends every attempt that has ended and removes it from the spool once the server has it; it never
// holds up the spool, every network step has a time limit, and a server that is away is asked again after
// a short and growing pause. Stopping gives delivery a few seconds, then hands what is left to the
// machine's drop folder, where the delivery service takes it over.
class Journal : public QObject {
    Q_OBJECT

public:
    // Where a PostgreSQL journal keeps what the server does not have yet; an empty field takes the default.
    struct Places {
        // $XDG_DATA_HOME/testmark/spool.sqlite; none when the home folder is not known.
        QString spool;
        // Where the spool goes when its own place cannot be written: the user's runtime folder.
        QString fallback;
        // The machine's drop folder; none (empty) keeps everything in the user's spool.
        QString dropFolder;
    };
    // Where an attempt that ended stands, for the results window.
    enum class Saved {
        Journal, // in the journal: the "sqlite:" file, or delivered to the server
        Spool, // in the spool on this PC, to be sent
        Fallback, // in the fallback spool (detail: where), to be sent
        Memory, // nowhere on disk (detail: why): sent only while the program runs
    };
    Q_ENUM(Saved)

    explicit Journal(JournalUri uri, Places places = {});
    Journal(JournalUri uri, const QString &spoolPath);
    // Starts the threads, which open the spool and deliver what earlier runs left. Connect to problem()
    // and saved() before.
    void Start();
    // stop().
    ~Journal() override;
    // Writes what was handed over, gives delivery its last few seconds, hands what is left to the drop
    // folder and stops the threads. Attempts still running stay broken off as they stand. Never waits for
    // the network beyond its time limits.
    void Stop();

    // The attempt as it stands; final once it has ended or was broken off. testFile: for the first
    // record of an attempt, a stream of its own over the test file (identified on the spool thread and
    // closed there); may be null.
    void Record(JournalAttempt attempt, bool final, std::FILE *testFile = nullptr);
    // Asks for a delivery round now (at the start of an attempt).
    void DeliverPending();

    // For tests and benchmarks: waits until everything handed over is spooled and a delivery round ended
    // after it. False on timeout.
    bool WaitUntilIdle(int timeoutMs);
    QString SpoolPath() const { return m_places.spool; }
    const Places &places() const { return m_places; }

    static QString DefaultSpoolPath();
    static QString DefaultFallbackPath();

    // The pauses between delivery rounds while the server is away: seconds, then growing to a minute.
    static std::chrono::milliseconds RetryDelay(int failures);
    // How long stopping waits for delivery; how long one network step may take.
    static constexpr std::chrono::milliseconds kLastDelivery {3000};
    static constexpr std::chrono::milliseconds kNetworkStep {10000};

signals:
    // A Russian message for the user, sent once per run when the spool or the journal cannot be used as
    // set. Emitted on a journal thread; connect with a queued connection (the default across threads).
    void problem(const QString &message);
    // Where an attempt that ended stands now; sent again when that changes (delivered later).
    void saved(const QString &attemptId, Journal::Saved where, const QString &detail);

private:
    struct Item {
        JournalAttempt attempt;
        bool final = false;
        std::FILE *testFile = nullptr;
    };
    struct Spool; // one spool file opened on one thread

    static void StopAllAtExit();
    void RegisterForExit();

    // Spool thread.
    void SpoolRun();
    bool OpenSpool();
    void WriteItem(Item &item);
    bool WriteTo(Spool &spool, const JournalAttempt &attempt, bool final, QString *reason);
    bool UseFallback(const QString &why);
    void EndLiveAttempts();
    void report(const QString &message);

    // Delivery thread.
    void DeliveryRun();
    enum class Round { Done, ServerAway };
    Round DeliverRound(std::optional<std::chrono::steady_clock::time_point> deadline);
    bool OpenServer(QString *reason);
    void CloseServer();
    bool RunOwnerGone(const QString &run);
    void HandOver();
    void LogServerAway(const QString &reason);
    void LogHeld(const JournalAttempt &attempt, const QString &why);

    // Watchdog: interrupts a network step that takes too long.
    void WatchdogRun();
    void ArmWatchdog(std::chrono::steady_clock::time_point deadline);
    void DisarmWatchdog();

    const JournalUri m_uri;
    Places m_places;
    const QString m_run; // this run's id, owner of its live attempts
    const QString m_connectionPrefix;

    std::mutex m_mutex;
    std::condition_variable m_wake; // spool thread
    std::condition_variable m_deliveryWake;
    std::condition_variable m_idle;
    std::deque<Item> m_queue; // handed over, not yet spooled
    bool m_started = false;
    bool m_stopping = false; // no more items come; the spool thread ends
    bool m_spoolDone = false;
    bool m_deliveryStopping = false;
    std::optional<std::chrono::steady_clock::time_point> m_deliveryDeadline;
    bool m_spoolReady = false;
    QString m_currentSpool; // the spool the spool thread writes to now
    std::set<QString> m_spoolPaths; // every spool this run wrote to or found, for delivery
    std::map<QString, JournalAttempt> m_memory; // ended attempts that no spool took
    quint64 m_roundsAsked = 1; // the first round delivers what an earlier run left
    quint64 m_roundsDone = 0;
    quint64 m_spooledItems = 0;
    quint64 m_itemsAsked = 0;

    // Owned by the spool thread.
    std::unique_ptr<Spool> m_spool;
    std::map<QString, std::pair<QString, std::optional<int>>> m_identities; // running attempts' test files
    std::set<QString> m_live; // attempts this run wrote as live
    std::map<QString, JournalAttempt> m_unwritten; // live attempts no spool took, newest state
    bool m_reported = false;
    bool m_fallbackTried = false;
    std::unique_ptr<QLockFile> m_runLock;

    // Owned by the delivery thread.
    bool m_serverOpen = false;
    int m_failures = 0;
    bool m_awayLogged = false;

    std::mutex m_watchMutex;
    std::condition_variable m_watchWake;
    std::optional<std::chrono::steady_clock::time_point> m_watchDeadline;
    std::intptr_t m_watchSocket = -1;
    bool m_watchStop = false;

    std::thread m_spoolThread;
    std::thread m_deliveryThread;
    std::thread m_watchdogThread;
    Journal *m_nextRunning = nullptr;
};
