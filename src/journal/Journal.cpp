#include "Journal.h"

#include "JournalDelivery.h"
#include "JournalLog.h"
#include "JournalRows.h"
#include "SpoolFile.h"
#include "TestFileIdentity.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlDatabase>

#include <atomic>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

// The journals that run now, stopped at exit() when the program ends without returning from main (the X
// server went away): a list without a destructor of its own, so that it outlives everything else.
std::mutex RunningMutex;
// The head of a list linked through m_nextRunning; read and changed only under RunningMutex.
Journal *FirstRunning = nullptr;

QString CannotWrite(const QString &spool, const QString &reason)
{
    return QStringLiteral("Журнал результатов не удаётся записать в файл «%1»: %2. Результаты этого сеанса "
                          "сохраняются, пока программа открыта; тестирование продолжается")
        .arg(spool.isEmpty() ? QStringLiteral("(нет)") : spool, reason);
}

} // namespace

Journal::Places Journal::Places::In(const JournalPlaces &places)
{
    const auto spoolIn = [](const QString &folder) {
        return folder.isEmpty() ? QString() : folder + QStringLiteral("/spool.sqlite");
    };
    return {spoolIn(places.data), spoolIn(places.fallback), places.dropFolder};
}

Journal::Journal(JournalUri uri, Places places)
    : m_uri(std::move(uri))
    , m_places(std::move(places))
    , m_run(SpoolFile::UniqueName())
{
    if (m_uri.kind == JournalUri::Kind::Sqlite) {
        m_places = Places {m_uri.path, {}, {}};
        return;
    }
    m_delivery = std::make_shared<JournalDelivery>(m_uri, m_run, m_places.dropFolder,
        [this](const QString &id, const QString &where) { emit saved(id, Saved::Journal, where); });
}

Journal::Journal(JournalUri uri, const QString &spoolPath)
    : Journal(std::move(uri), Places {spoolPath, {}, {}})
{ }

Journal::~Journal()
{
    Stop();
}

void Journal::Start()
{
    {
        const JournalWorker::Lock lock = m_spoolWorker.Hold();
        if (m_spoolWorker.Started(lock) || m_spoolWorker.Stopping(lock))
            return;
    }
    // The drivers are loaded here, before the exit handler is registered, so that at exit() the handler
    // runs while they are still there.
    for (const char *driver : {"QSQLITE", "QPSQL"}) {
        const QString name = QStringLiteral("testmark-journal-warm-") + m_run;
        QSqlDatabase::addDatabase(QString::fromLatin1(driver), name);
        QSqlDatabase::removeDatabase(name);
        if (!m_delivery)
            break;
    }
    {
        const std::lock_guard lock(RunningMutex);
        m_nextRunning = FirstRunning;
        FirstRunning = this;
    }
    RegisterForExit();
    m_spoolWorker.Start([this] { SpoolRun(); });
}

void Journal::RegisterForExit()
{
    // The handler does nothing once the journals stopped.
    static std::atomic<bool> registered {false};
    if (!registered.exchange(true))
        std::atexit(&Journal::StopAllAtExit);
}

void Journal::ServerConnected()
{
    static std::atomic<bool> registered {false};
    if (!registered.exchange(true))
        std::atexit(&Journal::StopAllAtExit);
}

// Stop takes the journal off the list, so the head is read afresh each time round. RunningMutex is
// released before Stop, which locks it itself and would otherwise deadlock.
void Journal::StopAllAtExit()
{
    JournalDelivery::ProcessEnds();
    for (;;) {
        Journal *journal = nullptr;
        {
            const std::lock_guard lock(RunningMutex);
            journal = FirstRunning;
        }
        if (!journal)
            return;
        journal->Stop();
    }
}

void Journal::Stop()
{
    // The spool thread never waits for the network: what was handed over is on disk before delivery's last
    // round begins.
    if (!m_spoolWorker.Stop())
        return;
    if (m_delivery && !m_delivery->Finish(Clock::now() + LastDelivery))
        m_delivery.reset(); // left to its thread, which no longer tells this journal anything
    {
        const std::lock_guard lock(RunningMutex);
        for (Journal **at = &FirstRunning; *at; at = &(*at)->m_nextRunning) {
            if (*at == this) {
                *at = m_nextRunning;
                break;
            }
        }
    }
}

void Journal::Record(JournalAttempt attempt, bool final, OwnedStream testFile)
{
    quint64 items = 0;
    {
        const JournalWorker::Lock lock = m_spoolWorker.Hold();
        if (m_spoolWorker.Stopping(lock))
            return;
        m_queue.push_back({std::move(attempt), final, std::move(testFile)});
        items = m_spoolWorker.Ask(lock);
    }
    if (final && m_delivery)
        m_delivery->Ask(items);
}

void Journal::DeliverPending()
{
    quint64 items = 0;
    {
        const JournalWorker::Lock lock = m_spoolWorker.Hold();
        if (m_spoolWorker.Stopping(lock))
            return;
        items = m_spoolWorker.Asked(lock);
    }
    if (m_delivery)
        m_delivery->Ask(items);
}

bool Journal::WaitUntilIdle(int timeoutMs)
{
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    JournalWorker::Lock lock = m_spoolWorker.Hold();
    const quint64 items = m_spoolWorker.Asked(lock);
    if (!m_spoolWorker.Started(lock))
        return true;
    const bool delivers = m_delivery && !m_spoolWorker.Stopping(lock);
    lock.unlock();
    const quint64 round = delivers ? m_delivery->Ask(items) : 0;
    if (!m_spoolWorker.WaitDone(items, until))
        return false;
    return !delivers || m_delivery->WaitForRound(round, until);
}

// Every problem goes to the system log, but only the first one in a run is shown to the user. Runs
// on the spool thread alone, so m_reported needs no lock.
void Journal::Report(const QString &message)
{
    LogJournalProblem(SystemLogLevel::Warning, message);
    if (m_reported)
        return;
    m_reported = true;
    emit problem(message);
}

// ---- The spool thread ----

void Journal::SpoolRun()
{
    OpenSpool();
    if (m_delivery)
        JournalDelivery::Start(m_delivery);
    for (;;) {
        std::deque<Item> items;
        bool stopping = false;
        {
            JournalWorker::Lock lock = m_spoolWorker.Hold();
            m_spoolWorker.Wait(lock, [&] { return m_spoolWorker.Stopping(lock) || !m_queue.empty(); });
            items.swap(m_queue);
            stopping = m_spoolWorker.Stopping(lock);
        }
        WriteBatch(items);
        quint64 spooled = 0;
        {
            const JournalWorker::Lock lock = m_spoolWorker.Hold();
            spooled = m_spoolWorker.Done(lock) + items.size();
            m_spoolWorker.SetDone(lock, spooled);
        }
        if (m_delivery)
            m_delivery->Spooled(spooled);
        if (stopping) {
            const JournalWorker::Lock lock = m_spoolWorker.Hold();
            if (m_queue.empty())
                break;
        }
    }
    EndLiveAttempts();
    m_spool.reset();
    m_runLock.reset();
}

void Journal::WriteBatch(std::deque<Item> &items)
{
    // Only the newest state of an attempt needs writing; its test file goes with it.
    std::map<QString, std::size_t> newest;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto [at, inserted] = newest.emplace(items[i].attempt.id, i);
        if (!inserted) {
            Item &older = items[at->second];
            if (older.testFile && !items[i].testFile)
                std::swap(older.testFile, items[i].testFile);
            items[i].final = items[i].final || older.final;
            at->second = i;
        }
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (newest[items[i].attempt.id] == i)
            WriteItem(items[i]);
    }
}

bool Journal::OpenSpool()
{
    auto spool = std::make_unique<SpoolFile>();
    QString reason;
    if (!m_delivery) {
        // A "sqlite:" journal: the file is the journal. Its running attempts are marked live as a spool's
        // are, so that the teacher's viewer tells an attempt still answered from one broken off.
        if (spool->Open(m_places.spool, true, false, &reason)) {
            m_spool = std::move(spool);
            TakeRunLock();
            return true;
        }
        Report(CannotWrite(m_places.spool, reason));
        return false;
    }
    if (m_places.spool.isEmpty())
        return UseFallback(JournalPlaceNames::ThisSystem().noDataFolder);
    if (!spool->Open(m_places.spool, true, true, &reason) && SpoolFile::Damaged(m_places.spool)) {
        spool->Close();
        const QString aside = SpoolFile::MoveAside(m_places.spool);
        if (!aside.isEmpty()) {
            Report(QStringLiteral("Файл очереди журнала результатов «%1» повреждён. Он сохранён для "
                                  "администратора как «%2», начат новый; тестирование продолжается")
                       .arg(m_places.spool, aside));
            reason.clear();
            spool->Open(m_places.spool, true, true, &reason);
        }
    }
    if (!spool->IsOpen())
        return UseFallback(reason);
    UseSpool(std::move(spool));
    // A fallback spool an earlier run left is delivered too.
    if (!m_places.fallback.isEmpty() && QFileInfo::exists(m_places.fallback))
        m_delivery->AddSpool(m_places.fallback);
    return true;
}

bool Journal::UseSpool(std::unique_ptr<SpoolFile> spool)
{
    m_spool = std::move(spool);
    TakeRunLock();
    m_delivery->SetCurrentSpool(m_spool->Path());
    m_delivery->AddSpool(m_spool->Path());
    return true;
}

void Journal::TakeRunLock()
{
    // The lock shows other runs, and the viewer, that this run still owns the running attempts it writes
    // here.
    m_runLock = std::make_unique<QLockFile>(SpoolFile::RunLockPath(m_spool->Path(), m_run));
    m_runLock->setStaleLockTime(0);
    if (!m_runLock->tryLock(0))
        m_runLock.reset();
}

bool Journal::UseFallback(const QString &why)
{
    // Already on the fallback: it stays in use, and the caller tries its write there once more.
    if (m_spool && m_spool->IsOpen() && m_spool->Path() == m_places.fallback)
        return true;
    // The old spool and its lock are let go before another is opened. If that fails too, m_spool
    // stays null and later attempts are held in memory.
    m_spool.reset();
    m_runLock.reset();
    QString reason;
    if (!m_fallbackTried && !m_places.fallback.isEmpty()) {
        m_fallbackTried = true;
        auto spool = std::make_unique<SpoolFile>();
        if (spool->Open(m_places.fallback, true, true, &reason)) {
            UseSpool(std::move(spool));
            // The usual spool may hold attempts from before it failed, so delivery goes on reading
            // it.
            if (!m_places.spool.isEmpty() && QFileInfo::exists(m_places.spool))
                m_delivery->AddSpool(m_places.spool);
            Report(QStringLiteral("Журнал результатов не удаётся записать в файл «%1»: %2. Результаты "
                                  "сохраняются во временной папке «%3»; тестирование продолжается")
                       .arg(m_places.spool.isEmpty() ? QStringLiteral("(нет)") : m_places.spool, why,
                           m_places.fallback));
            return true;
        }
    }
    Report(CannotWrite(m_places.spool, reason.isEmpty() ? why : why + QStringLiteral("; ") + reason));
    m_delivery->SetCurrentSpool({});
    return false;
}

bool Journal::WriteTo(const JournalAttempt &attempt, bool final, QString *reason)
{
    QSqlDatabase db = m_spool->Db();
    std::optional<QString> live;
    if (m_delivery || m_runLock)
        live = final || !m_runLock ? QString() : m_run;
    return JournalRows::Replace(db, attempt, live, reason);
}

void Journal::WriteItem(Item &item)
{
    JournalAttempt &attempt = item.attempt;
    const QString id = attempt.id;
    if (item.testFile) {
        const TestFileIdentity identity = IdentifyTestFile(std::move(item.testFile));
        m_identities[id] = {identity.sha256, identity.questions};
    }
    if (const auto known = m_identities.find(id); known != m_identities.end()) {
        attempt.testSha256 = known->second.first;
        attempt.testQuestions = known->second.second;
    }
    // A running attempt is written to a spool only where the run can show that it still owns it.
    const bool canWrite = m_spool && m_spool->IsOpen() && (!m_delivery || item.final || m_runLock);
    QString reason;
    bool written = canWrite && WriteTo(attempt, item.final, &reason);
    if (written && item.final && m_delivery && !m_spool->Holds(attempt)) {
        // An attempt that ended must be in the file that delivery will read, not only in one that the user
        // replaced or emptied under the open connection during the test.
        written = false;
        reason = QStringLiteral("файл заменён или изменён другой программой во время теста");
        const QString replaced = m_spool->Path();
        if (UseFallback(reason) && m_spool && m_spool->Path() != replaced && m_runLock)
            written = WriteTo(attempt, item.final, &reason) && m_spool->Holds(attempt);
    } else if (!written && canWrite && m_delivery && UseFallback(reason) && m_runLock) {
        written = WriteTo(attempt, item.final, &reason);
    }
    if (!written && reason.isEmpty())
        reason = QStringLiteral("файл журнала недоступен");
    if (!written && canWrite && !m_delivery)
        Report(CannotWrite(m_places.spool, reason));

    if (!item.final) {
        if (written) {
            m_live.insert(id);
            m_unwritten.erase(id);
        } else {
            m_unwritten[id] = attempt;
        }
        return;
    }
    m_identities.erase(id);
    m_live.erase(id);
    m_unwritten.erase(id);
    if (!written) {
        if (m_delivery)
            m_delivery->Keep(attempt);
        emit saved(id, Saved::Memory, reason);
    } else if (!m_delivery) {
        emit saved(id, Saved::Journal, m_spool->Path());
    } else {
        emit saved(id, m_spool->Path() == m_places.spool ? Saved::Spool : Saved::Fallback, m_spool->Path());
    }
}

void Journal::EndLiveAttempts()
{
    // Attempts still running when the journal stops stay broken off as they stand, free to be sent.
    if (!m_delivery)
        return; // a "sqlite:" journal's marks stay: the run's lock, gone now, says that they ended
    if (m_spool && m_spool->IsOpen()) {
        QSqlDatabase db = m_spool->Db();
        for (const QString &id : m_live)
            JournalRows::SetState(db, id, JournalRows::Pending::Final, {}, nullptr);
    }
    for (auto &[id, attempt] : m_unwritten)
        m_delivery->Keep(attempt);
    m_unwritten.clear();
}
