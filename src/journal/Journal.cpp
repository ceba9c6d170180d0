#include "Journal.h"

#include "DropFolder.h"
#include "JournalDatabase.h"
#include "JournalRows.h"
#include "ServerRows.h"
#include "TestFileIdentity.h"
#include "base/SocketInterrupt.h"
#include "base/SystemLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

QString UniqueName()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Problems an administrator should see go to standard error and to the system log.
void LogProblem(const QString &message)
{
    qWarning("testmark: %s", qUtf8Printable(message));
    WriteSystemLog(SystemLogLevel::Warning, message);
}

constexpr QFileDevice::Permissions kPrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kPrivateFolder
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// A spool is the user's own: its folder 0700, the file and SQLite's companions 0600, made so before SQLite
// creates anything (SQLite gives the companions the file's mode).
bool MakePrivate(const QString &path, QString *reason)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder)) {
        *reason = QStringLiteral("не удаётся создать папку %1").arg(folder);
        return false;
    }
    QFile::setPermissions(folder, kPrivateFolder);
    if (!info.exists()) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            *reason = file.errorString();
            return false;
        }
    }
    for (const char *suffix : {"", "-wal", "-shm"}) {
        const QString name = path + QLatin1String(suffix);
        if (QFileInfo::exists(name))
            QFile::setPermissions(name, kPrivateFile);
    }
    return true;
}

// A file that is there, has bytes and is no SQLite database (or one SQLite finds damaged).
bool Damaged(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return false;
    if (file.read(16) != QByteArray("SQLite format 3", 16))
        return true;
    file.close();
    const QString name = QStringLiteral("testmark-check-") + UniqueName();
    bool damaged = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery check(db);
            damaged = !check.exec(QStringLiteral("PRAGMA quick_check")) || !check.next()
                || check.value(0).toString() != QLatin1String("ok");
        }
    }
    QSqlDatabase::removeDatabase(name);
    return damaged;
}

// Keeps a damaged spool for the administrator beside the new one.
QString MoveAside(const QString &path)
{
    const QString aside = path + QStringLiteral(".damaged-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddThhmmss"));
    for (const char *suffix : {"", "-wal", "-shm"}) {
        const QString name = path + QLatin1String(suffix);
        if (QFileInfo::exists(name) && !QFile::rename(name, aside + QLatin1String(suffix)))
            return {};
    }
    return aside;
}

QString RunLockPath(const QString &spoolPath, const QString &run)
{
    return QFileInfo(spoolPath).absolutePath() + QStringLiteral("/run-") + run + QStringLiteral(".lock");
}

// The journals that run now, stopped at exit() when the program ends without returning from main (the X
// server went away): a list without a destructor of its own, so that it outlives everything else.
std::mutex RunningMutex;
Journal *FirstRunning = nullptr;

} // namespace

// One spool file opened on the thread that uses it.
struct Journal::Spool {
    QString path;
    QString connection;
    bool open = false;

    ~Spool() { Close(); }
    QSqlDatabase Db() const { return QSqlDatabase::database(connection, false); }
    void Close()
    {
        if (connection.isEmpty())
            return;
        {
            QSqlDatabase handle = Db();
            handle.close();
        }
        QSqlDatabase::removeDatabase(connection);
        connection.clear();
        open = false;
    }
    // Opens (creating) the file and checks that it can be written now, not at the first attempt.
    bool OpenFile(const QString &file, bool withState, bool makePrivate, QString *reason)
    {
        Close();
        path = file;
        if (makePrivate && !MakePrivate(file, reason))
            return false;
        connection = QStringLiteral("testmark-spool-") + UniqueName();
        JournalUri uri;
        uri.kind = JournalUri::Kind::Sqlite;
        uri.path = file;
        QSqlDatabase handle = OpenJournalDatabase(uri, connection, reason);
        if (!handle.isOpen() || !CreateJournalSchema(handle, reason)
            || (withState && !JournalRows::CreateSpoolState(handle, reason)))
            return false;
        // SQLite opens a file it may not write read-only without a word; a write lock shows it.
        QSqlQuery probe(handle);
        if (!probe.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            *reason = probe.lastError().text();
            return false;
        }
        probe.exec(QStringLiteral("ROLLBACK"));
        open = true;
        return true;
    }
};

QString Journal::DefaultSpoolPath()
{
    // Without a home folder Qt would take "/", which is nobody's spool.
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    const QString home = qEnvironmentVariable("HOME");
    if (!QDir::isAbsolutePath(dataHome) && !QDir::isAbsolutePath(home))
        return {};
    return JournalDataDir() + QStringLiteral("/spool.sqlite");
}

QString Journal::DefaultFallbackPath()
{
    // The runtime folder is the user's alone (Qt checks its owner and mode, or makes one under /tmp).
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QString() : runtime + QStringLiteral("/testmark/spool.sqlite");
}

std::chrono::milliseconds Journal::RetryDelay(int failures)
{
    static constexpr int kSeconds[] = {1, 2, 3, 5, 8, 13, 21, 34, 55};
    if (failures <= 0)
        return std::chrono::milliseconds(0);
    const auto index = static_cast<std::size_t>(failures - 1);
    return std::chrono::seconds(index < std::size(kSeconds) ? kSeconds[index] : 60);
}

Journal::Journal(JournalUri uri, Places places)
    : m_uri(std::move(uri))
    , m_places(std::move(places))
    , m_run(UniqueName())
    , m_connectionPrefix(QStringLiteral("testmark-journal-") + m_run)
{
    if (m_uri.kind == JournalUri::Kind::Sqlite) {
        m_places = Places {m_uri.path, {}, {}};
    } else if (m_places.spool.isEmpty()) {
        m_places.spool = DefaultSpoolPath();
        if (m_places.fallback.isEmpty())
            m_places.fallback = DefaultFallbackPath();
    }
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
        const std::lock_guard lock(m_mutex);
        if (m_started)
            return;
        m_started = true;
    }
    // The drivers are loaded here, before the exit handler is registered, so that at exit() the handler
    // runs while they are still there.
    for (const char *driver : {"QSQLITE", "QPSQL"}) {
        const QString name = m_connectionPrefix + QStringLiteral("-warm");
        QSqlDatabase::addDatabase(QString::fromLatin1(driver), name);
        QSqlDatabase::removeDatabase(name);
        if (m_uri.kind == JournalUri::Kind::Sqlite)
            break;
    }
    {
        const std::lock_guard lock(RunningMutex);
        m_nextRunning = FirstRunning;
        FirstRunning = this;
    }
    RegisterForExit();
    m_spoolThread = std::thread([this] { SpoolRun(); });
    if (m_uri.kind == JournalUri::Kind::Postgresql) {
        m_watchdogThread = std::thread([this] { WatchdogRun(); });
        m_deliveryThread = std::thread([this] { DeliveryRun(); });
    }
}

void Journal::RegisterForExit()
{
    // Each registration runs the handler once more at exit; it does nothing once the journals stopped. A
    // registration after libraries set up their own exit handlers (libpq's TLS on the first connection)
    // puts ours before theirs.
    static std::atomic<int> registrations {0};
    if (registrations.fetch_add(1) < 8)
        std::atexit(&Journal::StopAllAtExit);
}

void Journal::StopAllAtExit()
{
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
    {
        std::unique_lock lock(m_mutex);
        if (!m_started || m_stopping)
            return;
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_spoolThread.joinable())
        m_spoolThread.join();
    {
        const std::lock_guard lock(m_mutex);
        m_deliveryStopping = true;
        m_deliveryDeadline = Clock::now() + kLastDelivery;
    }
    m_deliveryWake.notify_all();
    // A step under way gets no more than the last delivery's time.
    ArmWatchdog(Clock::now() + kLastDelivery);
    if (m_deliveryThread.joinable())
        m_deliveryThread.join();
    {
        const std::lock_guard lock(m_watchMutex);
        m_watchStop = true;
    }
    m_watchWake.notify_all();
    if (m_watchdogThread.joinable())
        m_watchdogThread.join();
    {
        const std::lock_guard lock(RunningMutex);
        for (Journal **at = &FirstRunning; *at; at = &(*at)->m_nextRunning) {
            if (*at == this) {
                *at = m_nextRunning;
                break;
            }
        }
    }
    m_idle.notify_all();
}

void Journal::Record(JournalAttempt attempt, bool final, std::FILE *testFile)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopping) {
            if (testFile)
                std::fclose(testFile);
            return;
        }
        m_queue.push_back({std::move(attempt), final, testFile});
        ++m_itemsAsked;
        if (final)
            ++m_roundsAsked;
    }
    m_wake.notify_all();
    if (final)
        m_deliveryWake.notify_all();
}

void Journal::DeliverPending()
{
    {
        const std::lock_guard lock(m_mutex);
        ++m_roundsAsked;
    }
    m_deliveryWake.notify_all();
}

bool Journal::WaitUntilIdle(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    const quint64 items = m_itemsAsked;
    const quint64 round = ++m_roundsAsked;
    const bool delivers = m_uri.kind == JournalUri::Kind::Postgresql;
    lock.unlock();
    m_wake.notify_all();
    m_deliveryWake.notify_all();
    lock.lock();
    return m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return (m_spooledItems >= items || m_spoolDone) && (!delivers || m_roundsDone >= round || !m_started);
    });
}

void Journal::report(const QString &message)
{
    LogProblem(message);
    if (m_reported)
        return;
    m_reported = true;
    emit problem(message);
}

// ---- The spool thread ----

void Journal::SpoolRun()
{
    OpenSpool();
    {
        const std::lock_guard lock(m_mutex);
        m_spoolReady = true;
    }
    m_deliveryWake.notify_all();
    for (;;) {
        std::deque<Item> items;
        bool stopping = false;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            items.swap(m_queue);
            stopping = m_stopping;
        }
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
            else if (items[i].testFile)
                std::fclose(items[i].testFile);
        }
        {
            const std::lock_guard lock(m_mutex);
            m_spooledItems += items.size();
        }
        m_idle.notify_all();
        m_deliveryWake.notify_all();
        if (stopping) {
            const std::lock_guard lock(m_mutex);
            if (m_queue.empty())
                break;
        }
    }
    EndLiveAttempts();
    m_spool.reset();
    m_runLock.reset();
    {
        const std::lock_guard lock(m_mutex);
        m_spoolDone = true;
    }
    m_deliveryWake.notify_all();
    m_idle.notify_all();
}

bool Journal::OpenSpool()
{
    const bool sqlite = m_uri.kind == JournalUri::Kind::Sqlite;
    m_spool = std::make_unique<Spool>();
    QString reason;
    if (sqlite) {
        if (m_spool->OpenFile(m_places.spool, false, false, &reason)) {
            const std::lock_guard lock(m_mutex);
            m_currentSpool = m_places.spool;
            return true;
        }
        m_spool.reset();
        report(QStringLiteral("Журнал результатов не удаётся записать в файл «%1»: %2. Результаты этого "
                              "сеанса сохраняются, пока программа открыта; тестирование продолжается")
                   .arg(m_places.spool, reason));
        return false;
    }
    if (m_places.spool.isEmpty())
        return UseFallback(QStringLiteral("не задана домашняя папка (переменная HOME)"));
    if (!m_spool->OpenFile(m_places.spool, true, true, &reason) && Damaged(m_places.spool)) {
        m_spool->Close();
        const QString aside = MoveAside(m_places.spool);
        if (!aside.isEmpty()) {
            report(QStringLiteral("Файл очереди журнала результатов «%1» повреждён. Он сохранён для "
                                  "администратора как «%2», начат новый; тестирование продолжается")
                       .arg(m_places.spool, aside));
            reason.clear();
            m_spool->OpenFile(m_places.spool, true, true, &reason);
        }
    }
    if (!m_spool->open)
        return UseFallback(reason);
    m_runLock = std::make_unique<QLockFile>(RunLockPath(m_places.spool, m_run));
    m_runLock->setStaleLockTime(0);
    if (!m_runLock->tryLock(0))
        m_runLock.reset();
    const std::lock_guard lock(m_mutex);
    m_currentSpool = m_places.spool;
    m_spoolPaths.insert(m_places.spool);
    // A fallback spool an earlier run left is delivered too.
    if (!m_places.fallback.isEmpty() && QFileInfo::exists(m_places.fallback))
        m_spoolPaths.insert(m_places.fallback);
    return true;
}

bool Journal::UseFallback(const QString &why)
{
    if (m_spool && m_spool->open && m_spool->path == m_places.fallback)
        return true;
    m_spool.reset();
    m_runLock.reset();
    QString reason;
    if (!m_fallbackTried && !m_places.fallback.isEmpty()) {
        m_fallbackTried = true;
        auto spool = std::make_unique<Spool>();
        if (spool->OpenFile(m_places.fallback, true, true, &reason)) {
            m_spool = std::move(spool);
            m_runLock = std::make_unique<QLockFile>(RunLockPath(m_places.fallback, m_run));
            m_runLock->setStaleLockTime(0);
            if (!m_runLock->tryLock(0))
                m_runLock.reset();
            {
                const std::lock_guard lock(m_mutex);
                m_currentSpool = m_places.fallback;
                m_spoolPaths.insert(m_places.fallback);
                if (!m_places.spool.isEmpty() && QFileInfo::exists(m_places.spool))
                    m_spoolPaths.insert(m_places.spool);
            }
            report(QStringLiteral("Журнал результатов не удаётся записать в файл «%1»: %2. Результаты "
                                  "сохраняются во временной папке «%3»; тестирование продолжается")
                       .arg(m_places.spool.isEmpty() ? QStringLiteral("(нет)") : m_places.spool, why,
                           m_places.fallback));
            return true;
        }
    }
    report(QStringLiteral("Журнал результатов не удаётся записать в файл «%1»: %2. Результаты этого сеанса "
                          "сохраняются, пока программа открыта; тестирование продолжается")
               .arg(m_places.spool.isEmpty() ? QStringLiteral("(нет)") : m_places.spool,
                   reason.isEmpty() ? why : why + QStringLiteral("; ") + reason));
    const std::lock_guard lock(m_mutex);
    m_currentSpool.clear();
    return false;
}

bool Journal::WriteTo(Spool &spool, const JournalAttempt &attempt, bool final, QString *reason)
{
    QSqlDatabase db = spool.Db();
    std::optional<QString> live;
    if (m_uri.kind == JournalUri::Kind::Postgresql)
        live = final ? QString() : m_run;
    return JournalRows::Replace(db, attempt, live, reason);
}

void Journal::WriteItem(Item &item)
{
    JournalAttempt &attempt = item.attempt;
    const QString id = attempt.id;
    if (item.testFile) {
        const TestFileIdentity identity = IdentifyTestFile(item.testFile);
        m_identities[id] = {identity.sha256, identity.questions};
    }
    if (const auto known = m_identities.find(id); known != m_identities.end()) {
        attempt.testSha256 = known->second.first;
        attempt.testQuestions = known->second.second;
    }
    const bool sqlite = m_uri.kind == JournalUri::Kind::Sqlite;
    // A running attempt is written only where the run can show that it still owns it.
    const bool canWrite = m_spool && m_spool->open && (sqlite || item.final || m_runLock);
    QString reason;
    bool written = canWrite && WriteTo(*m_spool, attempt, item.final, &reason);
    if (!written && canWrite && !sqlite && UseFallback(reason) && m_runLock)
        written = WriteTo(*m_spool, attempt, item.final, &reason);
    if (!written && reason.isEmpty())
        reason = QStringLiteral("файл журнала недоступен");
    if (!written && canWrite && sqlite)
        report(QStringLiteral("Журнал результатов не удаётся записать в файл «%1»: %2. Результаты этого "
                              "сеанса сохраняются, пока программа открыта; тестирование продолжается")
                   .arg(m_places.spool, reason));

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
        {
            const std::lock_guard lock(m_mutex);
            m_memory[id] = attempt;
        }
        emit saved(id, Saved::Memory, reason);
        return;
    }
    if (sqlite)
        emit saved(id, Saved::Journal, m_spool->path);
    else if (m_spool->path == m_places.spool)
        emit saved(id, Saved::Spool, m_spool->path);
    else
        emit saved(id, Saved::Fallback, m_spool->path);
}

void Journal::EndLiveAttempts()
{
    // Attempts still running when the journal stops stay broken off as they stand, free to be sent.
    if (m_uri.kind != JournalUri::Kind::Postgresql)
        return;
    if (m_spool && m_spool->open) {
        QSqlDatabase db = m_spool->Db();
        for (const QString &id : m_live)
            JournalRows::SetState(db, id, JournalRows::Pending::Final, {}, nullptr);
    }
    const std::lock_guard lock(m_mutex);
    for (auto &[id, attempt] : m_unwritten)
        m_memory[id] = attempt;
    m_unwritten.clear();
}

// ---- The delivery thread ----

void Journal::LogServerAway(const QString &reason)
{
    if (m_awayLogged)
        return;
    m_awayLogged = true;
    std::size_t inMemory = 0;
    QString spool;
    {
        const std::lock_guard lock(m_mutex);
        inMemory = m_memory.size();
        spool = m_currentSpool;
    }
    QString where = spool.isEmpty() ? QString() : QStringLiteral("attempts wait in the spool %1").arg(spool);
    if (inMemory != 0)
        where += (where.isEmpty() ? QString() : QStringLiteral("; "))
            + QStringLiteral("%1 attempt(s) are kept in memory only, until the program ends").arg(inMemory);
    LogProblem(QStringLiteral("journal server %1 not reached: %2; %3; retrying")
                   .arg(m_uri.Display(), reason, where));
}

void Journal::LogHeld(const JournalAttempt &attempt, const QString &why)
{
    const QString message
        = QStringLiteral("the journal server did not take attempt %1 (%2, %3): %4; it is kept "
                         "in the spool %5 for the administrator")
              .arg(attempt.id, attempt.host, attempt.startedAt, why, m_currentSpool);
    qWarning("testmark: %s", qUtf8Printable(message));
    WriteSystemLog(SystemLogLevel::Error, message);
}

void Journal::DeliveryRun()
{
    {
        std::unique_lock lock(m_mutex);
        m_deliveryWake.wait(lock, [&] { return m_spoolReady || m_deliveryStopping; });
    }
    for (;;) {
        quint64 round = 0;
        {
            std::unique_lock lock(m_mutex);
            const auto ready = [&] { return m_deliveryStopping || m_roundsAsked > m_roundsDone; };
            if (m_failures > 0)
                m_deliveryWake.wait_for(lock, RetryDelay(m_failures), ready);
            else
                m_deliveryWake.wait(lock, ready);
            if (m_deliveryStopping)
                break;
            round = m_roundsAsked;
            // What was handed over before the round was asked for is spooled first.
            const quint64 items = m_itemsAsked;
            m_deliveryWake.wait(
                lock, [&] { return m_spooledItems >= items || m_spoolDone || m_deliveryStopping; });
        }
        const Round result = DeliverRound(std::nullopt);
        m_failures = result == Round::ServerAway ? m_failures + 1 : 0;
        {
            const std::lock_guard lock(m_mutex);
            m_roundsDone = std::max(m_roundsDone, round);
        }
        m_idle.notify_all();
    }
    // The program ends: what the spool thread wrote last gets its few seconds, the rest goes to the drop
    // folder.
    std::optional<Clock::time_point> deadline;
    {
        std::unique_lock lock(m_mutex);
        m_deliveryWake.wait(lock, [&] { return m_spoolDone; });
        deadline = m_deliveryDeadline;
    }
    DeliverRound(deadline);
    HandOver();
    CloseServer();
    {
        const std::lock_guard lock(m_mutex);
        m_roundsDone = m_roundsAsked;
    }
    m_idle.notify_all();
}

bool Journal::OpenServer(QString *reason)
{
    if (m_serverOpen)
        return true;
    const QString name = m_connectionPrefix + QStringLiteral("-server");
    if (QSqlDatabase::contains(name))
        QSqlDatabase::removeDatabase(name);
    {
        // libpq bounds the connection itself (connect_timeout); the watchdog bounds what follows.
        QSqlDatabase db = OpenJournalDatabase(m_uri, name, reason);
        if (db.isOpen()) {
            const std::lock_guard lock(m_watchMutex);
            m_watchSocket = JournalConnectionSocket(db);
        }
        ArmWatchdog(Clock::now() + kNetworkStep);
        m_serverOpen = db.isOpen() && PrepareJournalSession(db, reason) && CreateJournalSchema(db, reason);
        DisarmWatchdog();
    }
    if (!m_serverOpen)
        CloseServer();
    else
        RegisterForExit();
    return m_serverOpen;
}

void Journal::CloseServer()
{
    const QString name = m_connectionPrefix + QStringLiteral("-server");
    {
        const std::lock_guard lock(m_watchMutex);
        m_watchSocket = -1;
    }
    if (QSqlDatabase::contains(name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    m_serverOpen = false;
}

bool Journal::RunOwnerGone(const QString &run)
{
    // The run's lock file lies beside the spool it wrote to; QLockFile tells a lock whose process is gone.
    std::set<QString> paths;
    {
        const std::lock_guard lock(m_mutex);
        paths = m_spoolPaths;
    }
    for (const QString &spool : paths) {
        const QString path = RunLockPath(spool, run);
        if (!QFileInfo::exists(path))
            continue;
        QLockFile probe(path);
        probe.setStaleLockTime(0);
        if (!probe.tryLock(0))
            return false;
        probe.unlock();
    }
    return true;
}

Journal::Round Journal::DeliverRound(std::optional<Clock::time_point> deadline)
{
    const auto late = [&] { return deadline && Clock::now() >= *deadline; };
    const auto stepDeadline = [&] {
        const Clock::time_point step = Clock::now() + kNetworkStep;
        return deadline ? std::min(step, *deadline) : step;
    };
    std::set<QString> paths;
    std::map<QString, JournalAttempt> memory;
    {
        const std::lock_guard lock(m_mutex);
        paths = m_spoolPaths;
        memory = m_memory;
    }
    // What each spool holds that may be sent now.
    std::vector<std::pair<std::shared_ptr<Spool>, QString>> work;
    for (const QString &path : paths) {
        auto spool = std::make_shared<Spool>();
        QString reason;
        if (!QFileInfo::exists(path) || !spool->OpenFile(path, true, false, &reason))
            continue;
        QSqlDatabase db = spool->Db();
        const auto pending = JournalRows::PendingAttempts(db, nullptr);
        if (!pending)
            continue;
        for (const JournalRows::Pending &p : *pending) {
            if (p.state == JournalRows::Pending::Held)
                continue;
            if (p.state == JournalRows::Pending::Live) {
                if (p.detail == m_run || !RunOwnerGone(p.detail))
                    continue;
                JournalRows::SetState(db, p.id, JournalRows::Pending::Final, {}, nullptr);
            }
            work.emplace_back(spool, p.id);
        }
    }
    if (work.empty() && memory.empty())
        return Round::Done;
    QString reason;
    if (late() || !OpenServer(&reason)) {
        LogServerAway(reason.isEmpty() ? QStringLiteral("no time left") : reason);
        return Round::ServerAway;
    }
    QSqlDatabase server = QSqlDatabase::database(m_connectionPrefix + QStringLiteral("-server"), false);
    // One attempt sent: false when the server went away.
    const auto send = [&](const JournalAttempt &attempt, const std::function<void()> &delivered,
                          const std::function<void(const QString &)> &held) {
        QString error;
        ArmWatchdog(stepDeadline());
        const ServerRows::Submitted result = ServerRows::Submit(server, attempt, &error);
        DisarmWatchdog();
        switch (result) {
        case ServerRows::Submitted::Inserted:
        case ServerRows::Submitted::AlreadyThere:
            delivered();
            emit saved(attempt.id, Saved::Journal, m_uri.Display());
            return true;
        case ServerRows::Submitted::Conflict:
            held(QStringLiteral("another attempt with this id is on the server"));
            return true;
        case ServerRows::Submitted::Refused:
            held(QStringLiteral("refused: ") + error);
            return true;
        case ServerRows::Submitted::Failed:
            break;
        }
        LogServerAway(error);
        return false;
    };
    for (const auto &[id, attempt] : memory) {
        if (late())
            return Round::ServerAway;
        const bool alive = send(
            attempt,
            [&, id = id] {
                const std::lock_guard lock(m_mutex);
                m_memory.erase(id);
            },
            [&](const QString &why) { LogHeld(attempt, why); });
        if (!alive) {
            CloseServer();
            return Round::ServerAway;
        }
    }
    for (const auto &[spool, id] : work) {
        if (late())
            return Round::ServerAway;
        QSqlDatabase db = spool->Db();
        const std::optional<JournalAttempt> attempt = JournalRows::Read(db, id, nullptr);
        if (!attempt)
            continue; // another run of the program delivered it meanwhile
        const bool alive = send(
            *attempt,
            // Removed from the spool only once the server has it; should the removal fail, the next round
            // sends it again and the server takes the repeat for what it is.
            [&] {
                JournalRows::Remove(db, id, nullptr);
                JournalRows::SetState(db, id, JournalRows::Pending::Final, {}, nullptr);
            },
            [&](const QString &why) {
                JournalRows::SetState(db, id, JournalRows::Pending::Held, why, nullptr);
                LogHeld(*attempt, why);
            });
        if (!alive) {
            CloseServer();
            return Round::ServerAway;
        }
    }
    m_awayLogged = false;
    return Round::Done;
}

void Journal::HandOver()
{
    const QString folder = m_places.dropFolder;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    std::set<QString> paths;
    std::map<QString, JournalAttempt> memory;
    {
        const std::lock_guard lock(m_mutex);
        paths = m_spoolPaths;
        memory = m_memory;
    }
    for (const auto &[id, attempt] : memory) {
        QString error;
        if (DropFolder::Put(folder, attempt, &error)) {
            const std::lock_guard lock(m_mutex);
            m_memory.erase(id);
        } else {
            LogProblem(QStringLiteral("attempt %1 cannot be left in %2: %3").arg(id, folder, error));
        }
    }
    for (const QString &path : paths) {
        Spool spool;
        QString reason;
        if (!QFileInfo::exists(path) || !spool.OpenFile(path, true, false, &reason))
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
            if (attempt && DropFolder::Put(folder, *attempt, &error))
                JournalRows::Remove(db, p.id, nullptr);
            else if (attempt)
                LogProblem(QStringLiteral("attempt %1 cannot be left in %2: %3").arg(p.id, folder, error));
        }
    }
}

// ---- The watchdog ----

void Journal::ArmWatchdog(Clock::time_point deadline)
{
    {
        const std::lock_guard lock(m_watchMutex);
        if (!m_watchDeadline || deadline < *m_watchDeadline)
            m_watchDeadline = deadline;
    }
    m_watchWake.notify_all();
}

void Journal::DisarmWatchdog()
{
    const std::lock_guard lock(m_watchMutex);
    m_watchDeadline.reset();
}

void Journal::WatchdogRun()
{
    std::unique_lock lock(m_watchMutex);
    for (;;) {
        if (m_watchStop)
            return;
        if (!m_watchDeadline) {
            m_watchWake.wait(lock);
            continue;
        }
        const Clock::time_point deadline = *m_watchDeadline;
        if (m_watchWake.wait_until(lock, deadline) == std::cv_status::timeout && m_watchDeadline
            && *m_watchDeadline <= Clock::now()) {
            // The server accepted the connection and stopped answering: end the step; the connection is
            // opened again in a later round.
            InterruptSocket(m_watchSocket);
            m_watchDeadline.reset();
        }
    }
}
