/*
 * Sends finished attempts, from spool files and from memory, to the journal server on one worker
 * thread, in numbered rounds that callers ask for and can wait on. A round copies the shared sets
 * under the worker's lock, sends without holding it and removes an attempt once the server has it.
 * A failed round is repeated after a growing pause. Finish sets a deadline and stops the rounds;
 * what is still undelivered then goes to the drop folder, from the worker or, if that is left
 * behind, from Finish's caller. The failure count, the open connection and the once-only log flag
 * belong to the worker thread and take no lock.
 */
#include "JournalDelivery.h"

#include "DropFolder.h"
#include "Journal.h"
#include "JournalDatabase.h"
#include "JournalLog.h"
#include "JournalRows.h"
#include "ServerRows.h"
#include "SpoolFile.h"

#include <QFileInfo>
#include <QSqlDatabase>

#include <algorithm>
#include <vector>

std::atomic<bool> JournalDelivery::s_processEnding {false};

// The pause grows with the failures in a row: 1 gives 1 s, 4 give 5 s, 9 give 55 s, and from 10 on
// it stays at 60 s. Zero or less gives no pause.
std::chrono::milliseconds JournalDelivery::RetryDelay(int failures)
{
    static constexpr int PauseSeconds[] = {1, 2, 3, 5, 8, 13, 21, 34, 55};
    if (failures <= 0)
        return std::chrono::milliseconds(0);
    const auto index = static_cast<std::size_t>(failures - 1);
    return std::chrono::seconds(index < std::size(PauseSeconds) ? PauseSeconds[index] : 60);
}

JournalDelivery::JournalDelivery(JournalUri uri, QString run, QString dropFolder, Delivered delivered)
    : m_uri(std::move(uri))
    , m_run(std::move(run))
    , m_dropFolder(std::move(dropFolder))
    , m_connection(QStringLiteral("testmark-journal-") + m_run + QStringLiteral("-server"))
    , m_delivered(std::move(delivered))
{
    // The first round delivers what an earlier run left.
    m_worker.Ask(m_worker.Hold());
}

void JournalDelivery::Start(const std::shared_ptr<JournalDelivery> &delivery)
{
    // The lambda holds its own shared_ptr, so a worker that Finish leaves behind still has a live
    // object to run on after the owner lets go.
    delivery->m_worker.Start([delivery] { delivery->Run(); });
}

void JournalDelivery::ProcessEnds()
{
    s_processEnding = true;
}

void JournalDelivery::AddSpool(const QString &path)
{
    const JournalWorker::Lock lock = m_worker.Hold();
    // A set, so adding the same path twice has no effect. This asks for no round; a round already
    // under way works on its own copy and does not see the new path.
    m_spools.insert(path);
}

void JournalDelivery::SetCurrentSpool(const QString &path)
{
    const JournalWorker::Lock lock = m_worker.Hold();
    // Only the log messages use this path; what is delivered comes from m_spools.
    m_currentSpool = path;
}

void JournalDelivery::Keep(const JournalAttempt &attempt)
{
    const JournalWorker::Lock lock = m_worker.Hold();
    // A second attempt with the same id replaces the first. It stays here until the server takes
    // it or HandOver puts it in the drop folder.
    m_memory[attempt.id] = attempt;
}

void JournalDelivery::Spooled(quint64 items)
{
    {
        const JournalWorker::Lock lock = m_worker.Hold();
        // A running count that never goes back, even if calls come out of order. Run may be
        // holding a round until this reaches m_needSpooled, hence the wake-up below.
        m_spooled = std::max(m_spooled, items);
    }
    m_worker.Wake();
}

quint64 JournalDelivery::Ask(quint64 items)
{
    quint64 round = 0;
    {
        const JournalWorker::Lock lock = m_worker.Hold();
        // The round must not look at the spools before this many items are written: with 5 spooled
        // and 7 asked for, Run waits for Spooled(7), or for the stop.
        m_needSpooled = std::max(m_needSpooled, items);
        round = m_worker.Ask(lock);
    }
    return round;
}

bool JournalDelivery::WaitForRound(quint64 round, Clock::time_point until)
{
    // A round counts as done even when the server was away, so its end does not mean that the
    // attempts were delivered.
    return m_worker.WaitDone(round, until);
}

// True when the worker has been joined or was never started, false when it had to be left running.
bool JournalDelivery::Finish(Clock::time_point deadline)
{
    {
        const JournalWorker::Lock lock = m_worker.Hold();
        // Set under the same lock as the stop: once Run sees the stop, Late and StepDeadline
        // already know the deadline.
        m_deadline = deadline;
        m_worker.RequestStop(lock);
    }
    // The step under way ends by the deadline too.
    m_watchdog.Limit(deadline);
    JournalWorker::Lock lock = m_worker.Hold();
    if (!m_worker.Started(lock))
        return true;
    const auto roundsOver = [&] { return m_handingOver || m_worker.Ended(lock); };
    if (m_worker.Wait(lock, roundsOver, deadline + Grace)) {
        // Handing over is the spools and the folder on this PC: it ends.
        lock.unlock();
        m_worker.Join();
        return true;
    }
    // Run sets m_handingOver under this lock only if it has not been left, so exactly one side
    // hands over: the worker, which is then joined, or this thread.
    m_worker.Leave(lock);
    lock.unlock();
    {
        // Taking the mutex waits for a callback under way; after this the worker can make no
        // further one, so the owner may drop what the callback uses.
        const std::lock_guard tell(m_tellMutex);
        m_delivered = nullptr;
    }
    LogJournalProblem(SystemLogLevel::Warning,
        QStringLiteral("journal server %1 did not answer in time at the end; delivery left running")
            .arg(m_uri.Display()));
    HandOver();
    return false;
}

bool JournalDelivery::LeftBehind()
{
    const JournalWorker::Lock lock = m_worker.Hold();
    return m_worker.Left(lock);
}

bool JournalDelivery::Late()
{
    const JournalWorker::Lock lock = m_worker.Hold();
    // Without a deadline, before Finish, nothing is late.
    return m_deadline && Clock::now() >= *m_deadline;
}

JournalDelivery::Clock::time_point JournalDelivery::StepDeadline()
{
    const Clock::time_point step = Clock::now() + NetworkStep;
    const JournalWorker::Lock lock = m_worker.Hold();
    // Near the end a step gets only what is left: with 2 s to the deadline it may take 2 s, even
    // if NetworkStep is longer.
    return m_deadline ? std::min(step, *m_deadline) : step;
}

void JournalDelivery::Tell(const QString &attemptId)
{
    const std::lock_guard lock(m_tellMutex);
    if (m_delivered)
        m_delivered(attemptId, m_uri.Display());
}

void JournalDelivery::LogServerAway(const QString &reason)
{
    // One message for each outage, however many retries fail; a round that sends all its work
    // clears the flag.
    if (m_awayLogged)
        return;
    m_awayLogged = true;
    std::size_t inMemory = 0;
    QString spool;
    {
        const JournalWorker::Lock lock = m_worker.Hold();
        inMemory = m_memory.size();
        spool = m_currentSpool;
    }
    QString where = spool.isEmpty() ? QString() : QStringLiteral("attempts wait in the spool %1").arg(spool);
    if (inMemory != 0)
        where += (where.isEmpty() ? QString() : QStringLiteral("; "))
            + QStringLiteral("%1 attempt(s) are kept in memory only, until the program ends").arg(inMemory);
    LogJournalProblem(SystemLogLevel::Warning,
        QStringLiteral("journal server %1 not reached: %2; %3; retrying")
            .arg(m_uri.Display(), reason, where));
}

void JournalDelivery::LogHeld(const JournalAttempt &attempt, const QString &why)
{
    QString spool;
    {
        const JournalWorker::Lock lock = m_worker.Hold();
        spool = m_currentSpool;
    }
    LogJournalProblem(SystemLogLevel::Error,
        QStringLiteral("the journal server did not take attempt %1 (%2, %3): %4; it is kept in the spool %5 "
                       "for the administrator")
            .arg(attempt.id, attempt.host, attempt.startedAt, why, spool));
}

void JournalDelivery::Run()
{
    for (;;) {
        quint64 round = 0;
        {
            JournalWorker::Lock lock = m_worker.Hold();
            const auto ready
                = [&] { return m_worker.Stopping(lock) || m_worker.Asked(lock) > m_worker.Done(lock); };
            // After a failure the wait ends by itself when the pause is over, so the round is
            // retried without a new request; a request or the stop ends the pause early. Without
            // failures it waits for those alone.
            m_worker.Wait(lock, ready,
                m_failures > 0 ? Clock::now() + RetryDelay(m_failures) : Clock::time_point::max());
            if (m_worker.Stopping(lock))
                break;
            // Taken before the wait for the spool: a request that arrives during that wait or the
            // sending has a higher number and gets a round of its own. Requests already made share
            // this one.
            round = m_worker.Asked(lock);
            // What was handed over before the round was asked for is spooled first.
            m_worker.Wait(lock, [&] { return m_spooled >= m_needSpooled || m_worker.Stopping(lock); });
        }
        const Round result = DeliverRound();
        if (result == Round::LeftBehind)
            break;
        m_failures = result == Round::ServerAway ? m_failures + 1 : 0;
        const JournalWorker::Lock lock = m_worker.Hold();
        m_worker.SetDone(lock, round);
    }
    // The program ends: what the spool thread wrote last gets the time left, the rest goes to the drop
    // folder.
    if (!LeftBehind())
        DeliverRound();
    {
        const JournalWorker::Lock lock = m_worker.Hold();
        m_handingOver = !m_worker.Left(lock);
    }
    m_worker.Wake();
    if (!LeftBehind())
        HandOver();
    // Left behind while the process ends, Qt's connection list may be gone already: the connection is
    // dropped with the process.
    if (!LeftBehind() || !s_processEnding)
        CloseServer();
    const JournalWorker::Lock lock = m_worker.Hold();
    // No more rounds will run, so every number handed out is marked done and nobody goes on
    // waiting for one.
    m_worker.SetDone(lock, m_worker.Asked(lock));
}

bool JournalDelivery::OpenServer(QString *reason)
{
    if (m_serverOpen)
        return true;
    {
        // libpq bounds the connection itself (connect_timeout); the watchdog what follows.
        m_watchdog.Begin(StepDeadline());
        // The handle lives only in this block, because CloseServer below removes the connection
        // and no handle may be alive then.
        QSqlDatabase db = OpenJournalDatabase(m_uri, m_connection, reason);
        if (db.isOpen())
            m_watchdog.Watch(JournalConnectionSocket(db));
        // The session comes first: its statement timeout then also bounds the schema's statements.
        m_serverOpen = db.isOpen() && !LeftBehind() && PrepareJournalSession(db, reason)
            && CreateJournalSchema(db, reason);
        m_watchdog.End();
    }
    if (m_serverOpen)
        Journal::ServerConnected();
    else if (!LeftBehind())
        CloseServer();
    return m_serverOpen;
}

void JournalDelivery::CloseServer()
{
    // The watchdog lets go of the socket before it is closed, since the system may give the same
    // number to another one.
    m_watchdog.Watch(-1);
    CloseJournalDatabase(m_connection);
    m_serverOpen = false;
}

// True when the attempt is settled, delivered or held, and the round can go on. False ends the
// round; *serverAway is set only when the server failed, which tells that from being left behind.
bool JournalDelivery::Send(const JournalAttempt &attempt, const std::function<void()> &delivered,
    const std::function<void(const QString &)> &held, bool *serverAway)
{
    QString error;
    ServerRows::Submitted result = ServerRows::Submitted::Failed;
    {
        QSqlDatabase server = QSqlDatabase::database(m_connection, false);
        m_watchdog.Begin(StepDeadline());
        result = ServerRows::Submit(server, attempt, &error);
        m_watchdog.End();
    }
    // Finish's caller is handing over the same attempts now, so the result is dropped and neither
    // spool nor memory is touched. The attempt may then be both on the server and in the drop
    // folder, under one id.
    if (LeftBehind())
        return false;
    switch (result) {
    case ServerRows::Submitted::Inserted:
    // The normal answer to a repeat, for instance when the removal from the spool failed after an
    // earlier delivery.
    case ServerRows::Submitted::AlreadyThere:
        delivered();
        Tell(attempt.id);
        return true;
    case ServerRows::Submitted::Conflict:
        held(QStringLiteral("another attempt with this id is on the server"));
        // Counts as settled, so one attempt the server will not take does not block those after
        // it.
        return true;
    case ServerRows::Submitted::Refused:
        held(QStringLiteral("refused: ") + error);
        return true;
    case ServerRows::Submitted::Failed:
        break;
    }
    LogServerAway(error);
    // The next round starts with a fresh connection instead of one in an unknown state.
    CloseServer();
    *serverAway = true;
    return false;
}

JournalDelivery::Round JournalDelivery::DeliverRound()
{
    std::set<QString> spools;
    std::map<QString, JournalAttempt> memory;
    {
        const JournalWorker::Lock lock = m_worker.Hold();
        spools = m_spools;
        // Copies, so that no lock is held during network calls and m_memory can lose entries while
        // the loop runs.
        memory = m_memory;
    }
    const std::vector<SpoolFile::Sendable> work = SpoolFile::SendableAttempts(spools, m_run);
    if (work.empty() && memory.empty())
        return Round::Done;
    QString reason;
    if (Late() || !OpenServer(&reason)) {
        if (LeftBehind())
            return Round::LeftBehind;
        LogServerAway(reason.isEmpty() ? QStringLiteral("no time left") : reason);
        return Round::ServerAway;
    }
    bool away = false;
    // Named entries rather than structured bindings: clang 14 (the fuzz build) cannot capture those.
    for (const auto &entry : memory) {
        const auto &attempt = entry.second;
        if (Late())
            return Round::ServerAway;
        const auto delivered = [&, id = entry.first] {
            const JournalWorker::Lock lock = m_worker.Hold();
            m_memory.erase(id);
        };
        if (!Send(
                attempt, delivered, [&](const QString &why) { LogHeld(attempt, why); }, &away))
            return away ? Round::ServerAway : Round::LeftBehind;
    }
    for (const auto &item : work) {
        const auto &spool = item.first;
        const auto &id = item.second;
        if (Late())
            return Round::ServerAway;
        QSqlDatabase db = spool->Db();
        const std::optional<JournalAttempt> attempt = JournalRows::Read(db, id, nullptr);
        if (!attempt)
            continue; // another run of the program delivered it meanwhile
        // Removed from the spool only once the server has it; should the removal fail, the next round sends
        // it again and the server takes the repeat for what it is.
        const auto delivered = [&] {
            JournalRows::Remove(db, id, nullptr);
            JournalRows::SetState(db, id, JournalRows::Pending::Final, {}, nullptr);
        };
        const auto held = [&](const QString &why) {
            // HandOver passes over a held attempt, so it stays in this spool.
            JournalRows::SetState(db, id, JournalRows::Pending::Held, why, nullptr);
            LogHeld(*attempt, why);
        };
        if (!Send(*attempt, delivered, held, &away))
            return away ? Round::ServerAway : Round::LeftBehind;
    }
    m_awayLogged = false;
    return Round::Done;
}

void JournalDelivery::HandOver()
{
    // Without a usable folder everything stays where it is, and the spools are left for a later
    // run.
    if (m_dropFolder.isEmpty() || !QFileInfo(m_dropFolder).isDir())
        return;
    std::set<QString> spools;
    std::map<QString, JournalAttempt> memory;
    {
        const JournalWorker::Lock lock = m_worker.Hold();
        spools = m_spools;
        memory = m_memory;
    }
    const auto cannotLeave = [&](const QString &id, const QString &error) {
        LogJournalProblem(SystemLogLevel::Warning,
            QStringLiteral("attempt %1 cannot be left in %2: %3").arg(id, m_dropFolder, error));
    };
    for (const auto &[id, attempt] : memory) {
        QString error;
        if (DropFolder::Put(m_dropFolder, attempt, &error)) {
            const JournalWorker::Lock lock = m_worker.Hold();
            m_memory.erase(id);
        } else {
            cannotLeave(id, error);
        }
    }
    for (const QString &path : spools) {
        SpoolFile spool;
        QString reason;
        if (!QFileInfo::exists(path) || !spool.Open(path, true, false, &reason))
            continue;
        QSqlDatabase db = spool.Db();
        const auto pending = JournalRows::PendingAttempts(db, nullptr);
        if (!pending)
            continue;
        for (const JournalRows::Pending &p : *pending) {
            if (p.state != JournalRows::Pending::Final)
                continue;
            const std::optional<JournalAttempt> attempt = JournalRows::Read(db, p.id, nullptr);
            QString error;
            // Removed only after the folder has it: a stop between the two steps leaves a second
            // copy, not a lost attempt.
            if (attempt && DropFolder::Put(m_dropFolder, *attempt, &error))
                JournalRows::Remove(db, p.id, nullptr);
            else if (attempt)
                cannotLeave(p.id, error);
        }
    }
}
