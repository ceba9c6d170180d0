#pragma once

#include "JournalAttempt.h"
#include "JournalUri.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class QFile;

// The running journal of one program run. record() hands an attempt over and returns at once: a thread
// of the journal's own first writes it to the local spool (an SQLite file in WAL mode; for a "sqlite:"
// journal that file is the journal), then, for a PostgreSQL journal, delivers what the spool holds and
// removes an attempt from the spool only after the server committed it. A server that is down or slow
// delays delivery to the next attempt, the next start or the next retry, never the caller; an attempt
// is inserted keyed by its id, so a repeated delivery does nothing.
class Journal : public QObject {
    Q_OBJECT

public:
    // spoolPath: where the spool lives for a PostgreSQL journal; empty means
    // $XDG_DATA_HOME/testmark/spool.sqlite. Nothing happens until start().
    explicit Journal(JournalUri uri, QString spoolPath = {});
    // Starts the journal's thread, which opens the spool and delivers what an earlier run left. Connect
    // to problem() before, so that a message about the spool is not missed.
    void start();
    // Writes what was handed over to the spool (local work only), ends the delivery after the attempt
    // it is sending, and stops the thread.
    ~Journal() override;

    // testFile: the test file open for reading, hashed on the journal's thread; may be null.
    void record(JournalAttempt attempt, std::shared_ptr<QFile> testFile = {});
    // Asks for a delivery round now (at the start of an attempt).
    void deliverPending();

    // For tests and benchmarks: waits until everything handed over is spooled and a delivery round
    // ended after it. False on timeout.
    bool waitUntilIdle(int timeoutMs);
    QString spoolPath() const { return m_spoolPath; }

    static QString DefaultSpoolPath();

signals:
    // A Russian message for the user, sent once per run when the spool cannot be used. Emitted on the
    // journal's thread; connect with a queued connection (the default across threads).
    void problem(const QString &message);

private:
    struct Item {
        JournalAttempt attempt;
        std::shared_ptr<QFile> testFile;
    };

    void run();
    bool openSpool();
    void spool(std::deque<Item> &items);
    void deliver();
    enum class RoundEnd { Done, ServerLost };
    RoundEnd deliverRound();
    bool openServer();
    void closeServer();
    void report(const QString &message);

    const JournalUri m_uri;
    const QString m_spoolPath;
    const QString m_spoolConnection;
    const QString m_serverConnection;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Item> m_queue; // handed over, not yet spooled
    bool m_stopping = false;
    // A round spools what was handed over and then delivers; rounds are asked for by number so that a
    // waiter knows when one that began after its request has ended.
    quint64 m_roundsAsked = 1; // the first round delivers what an earlier run left
    quint64 m_roundsDone = 0;

    // Owned by the journal's thread.
    std::deque<Item> m_unspooled; // attempts the spool refused, kept to retry (and to deliver directly)
    bool m_spoolOpen = false;
    bool m_serverOpen = false;
    bool m_reported = false;
    std::atomic<bool> m_stopDelivery {false};

    std::thread m_thread;
};
