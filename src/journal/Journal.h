#pragma once

#include "JournalAttempt.h"
#include "JournalPlaces.h"
#include "JournalUri.h"
#include "JournalWorker.h"
#include "base/OwnedStream.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>

class JournalDelivery;
class QLockFile;
class SpoolFile;

// The running journal of one program run. Record() hands an attempt over as it stands and returns at once.
// The spool thread writes it to the local spool, durably (an SQLite file in WAL mode; for a "sqlite:"
// journal that file is the journal): a running attempt at its start and at every answer, so that whatever
// ends the program leaves it broken off with its answers so far. For a PostgreSQL journal, JournalDelivery
// sends every attempt that has ended on a thread of its own, which never holds up the spool. Stopping gives
// delivery a few seconds, then hands what is left to the machine's drop folder, where the delivery service
// takes it over; it never waits for the network without a bound.
class Journal : public QObject {
    Q_OBJECT

public:
    // Where a PostgreSQL journal keeps what the server does not have yet.
    struct Places {
        // The spool; none (empty) when the user has no folder for it.
        QString spool;
        // Where the spool goes when its own place cannot be written; none when empty.
        QString fallback;
        // The machine's drop folder; none (empty) keeps everything in the user's spool.
        QString dropFolder;

        // spool.sqlite in the user's folder of the journal, the fallback's, the drop folder.
        static Places In(const JournalPlaces &places);
    };
    // Where an attempt that ended stands, for the results window.
    enum class Saved {
        Journal, // in the journal: the "sqlite:" file, or delivered to the server
        Spool, // in the spool on this PC, to be sent
        Fallback, // in the fallback spool (detail: where), to be sent
        Memory, // nowhere on disk (detail: why): sent only while the program runs
    };
    Q_ENUM(Saved)

    Journal(JournalUri uri, Places places);
    Journal(JournalUri uri, const QString &spoolPath);
    // Starts the spool thread, which opens the spool and then starts delivery, whose first round sends what
    // earlier runs left. Connect to problem() and saved() before.
    void Start();
    // Stop().
    ~Journal() override;
    // Writes what was handed over, gives delivery its last few seconds, hands what is left to the drop
    // folder and stops. Attempts still running stay broken off as they stand.
    void Stop();

    // The attempt as it stands; final once it has ended or was broken off. testFile: for the first
    // record of an attempt, a stream of its own over the test file (identified on the spool thread and
    // closed there); may be null.
    void Record(JournalAttempt attempt, bool final, OwnedStream testFile = nullptr);
    // Asks for a delivery round now (at the start of an attempt).
    void DeliverPending();

    // For tests and benchmarks: waits until everything handed over is spooled and a delivery round ended
    // after it. False on timeout.
    bool WaitUntilIdle(int timeoutMs);

    // How long stopping waits for delivery.
    static constexpr std::chrono::milliseconds LastDelivery {3000};

    // A connection to a server opened for the first time in the process: a library may have set up an exit
    // handler of its own there (libpq's TLS), which must run after the journals stopped.
    static void ServerConnected();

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
        OwnedStream testFile;
    };

    // Makes exit() stop the running journals before the libraries' own exit handlers run, should the program
    // end without returning from main: once for the process, and once more at the first connection to a
    // server, since the handler registered last runs first.
    static void RegisterForExit();
    static void StopAllAtExit();

    // The spool thread.
    void SpoolRun();
    void WriteBatch(std::deque<Item> &items);
    bool OpenSpool();
    bool UseSpool(std::unique_ptr<SpoolFile> spool);
    void TakeRunLock();
    bool UseFallback(const QString &why);
    void WriteItem(Item &item);
    bool WriteTo(const JournalAttempt &attempt, bool final, QString *reason);
    void ReportUnwritable(const QString &reason);
    void EndLiveAttempts();
    void Report(const QString &message);

    const JournalUri m_uri;
    Places m_places;
    const QString m_run; // this run's id, owner of its live attempts

    // Under the spool worker's lock, which counts the items handed over as asked and those spooled as done;
    // once it is stopping, no more items come.
    std::deque<Item> m_queue; // handed over, not yet spooled

    // Owned by the spool thread.
    std::unique_ptr<SpoolFile> m_spool;
    std::unique_ptr<QLockFile> m_runLock;
    std::map<QString, std::pair<QString, std::optional<int>>> m_identities; // running attempts' test files
    std::set<QString> m_live; // attempts this run wrote as live
    std::map<QString, JournalAttempt> m_unwritten; // live attempts no spool took, newest state
    bool m_reported = false;
    bool m_fallbackTried = false;

    std::shared_ptr<JournalDelivery> m_delivery; // PostgreSQL only; shared with its thread
    Journal *m_nextRunning = nullptr;
    JournalWorker m_spoolWorker {QStringLiteral("spool")};
};
