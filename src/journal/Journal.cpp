#include "Journal.h"

#include "JournalDatabase.h"
#include "JournalRows.h"
#include "ServerRows.h"
#include "TestFileHash.h"

#include <QFile>
#include <QSqlQuery>
#include <QUuid>

#include <chrono>

namespace {

// While attempts wait for the server, it is asked again this often even when no new attempt comes.
constexpr std::chrono::seconds kRetryInterval {60};

QString UniqueConnectionName(const char *what)
{
    return QStringLiteral("testmark-journal-%1-%2")
        .arg(QLatin1String(what), QUuid::createUuid().toString(QUuid::WithoutBraces));
}

} // namespace

QString Journal::DefaultSpoolPath()
{
    return JournalDataDir() + QStringLiteral("/spool.sqlite");
}

Journal::Journal(JournalUri uri, QString spoolPath)
    : m_uri(std::move(uri))
    , m_spoolPath(m_uri.kind == JournalUri::Kind::Sqlite ? m_uri.path
              : spoolPath.isEmpty()                      ? DefaultSpoolPath()
                                                         : std::move(spoolPath))
    , m_spoolConnection(UniqueConnectionName("spool"))
    , m_serverConnection(UniqueConnectionName("server"))
{ }

void Journal::start()
{
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
}

Journal::~Journal()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_stopDelivery = true;
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void Journal::record(JournalAttempt attempt, std::shared_ptr<QFile> testFile)
{
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back({std::move(attempt), std::move(testFile)});
        ++m_roundsAsked;
    }
    m_wake.notify_all();
}

void Journal::deliverPending()
{
    {
        const std::lock_guard lock(m_mutex);
        ++m_roundsAsked;
    }
    m_wake.notify_all();
}

bool Journal::waitUntilIdle(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    const quint64 round = ++m_roundsAsked;
    m_wake.notify_all();
    return m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_roundsDone >= round; });
}

void Journal::report(const QString &message)
{
    if (m_reported)
        return;
    m_reported = true;
    emit problem(message);
}

void Journal::run()
{
    openSpool();
    for (;;) {
        std::deque<Item> items;
        quint64 round = 0;
        bool stopping = false;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait_for(lock, kRetryInterval, [&] { return m_stopping || m_roundsAsked > m_roundsDone; });
            items.swap(m_queue);
            round = m_roundsAsked;
            stopping = m_stopping;
        }
        spool(items);
        if (!stopping && m_uri.kind == JournalUri::Kind::Postgresql)
            deliver();
        {
            const std::lock_guard lock(m_mutex);
            m_roundsDone = round;
            // What was handed over after the round began waits for the next one, also when stopping.
            if (stopping && m_queue.empty())
                break;
        }
        m_idle.notify_all();
    }
    m_idle.notify_all();
    closeServer();
    if (QSqlDatabase::contains(m_spoolConnection)) {
        QSqlDatabase::database(m_spoolConnection, false).close();
        QSqlDatabase::removeDatabase(m_spoolConnection);
    }
}

bool Journal::openSpool()
{
    if (m_spoolOpen)
        return true;
    if (QSqlDatabase::contains(m_spoolConnection))
        QSqlDatabase::removeDatabase(m_spoolConnection);
    JournalUri spool;
    spool.kind = JournalUri::Kind::Sqlite;
    spool.path = m_spoolPath;
    QString reason;
    {
        QSqlDatabase db = OpenJournalDatabase(spool, m_spoolConnection, &reason);
        m_spoolOpen = db.isOpen() && CreateJournalSchema(db, &reason);
    }
    if (!m_spoolOpen) {
        QSqlDatabase::removeDatabase(m_spoolConnection);
        report(QStringLiteral("Журнал результатов не удаётся записать в файл «%1»: %2. Результаты этого "
                              "сеанса сохраняются, пока программа открыта; тестирование продолжается")
                   .arg(m_spoolPath, reason));
    }
    return m_spoolOpen;
}

void Journal::spool(std::deque<Item> &items)
{
    for (Item &item : items) {
        if (item.testFile) {
            item.attempt.testSha256 = TestFileSha256(*item.testFile);
            item.testFile.reset();
        }
        m_unspooled.push_back(std::move(item));
    }
    if (m_unspooled.empty() || !openSpool())
        return;
    QSqlDatabase db = QSqlDatabase::database(m_spoolConnection, false);
    while (!m_unspooled.empty()) {
        QString reason;
        if (!JournalRows::Insert(db, m_unspooled.front().attempt, &reason)) {
            // A spool that was fine at the start and then refuses (disk full, file damaged meanwhile).
            report(QStringLiteral("Журнал результатов не удаётся записать в файл «%1»: %2. Результаты этого "
                                  "сеанса сохраняются, пока программа открыта; тестирование продолжается")
                       .arg(m_spoolPath, reason));
            db.close();
            m_spoolOpen = false;
            return;
        }
        m_unspooled.pop_front();
    }
}

bool Journal::openServer()
{
    if (m_serverOpen)
        return true;
    if (QSqlDatabase::contains(m_serverConnection))
        QSqlDatabase::removeDatabase(m_serverConnection);
    QString reason;
    {
        QSqlDatabase db = OpenJournalDatabase(m_uri, m_serverConnection, &reason);
        m_serverOpen = db.isOpen() && CreateJournalSchema(db, &reason);
        if (m_serverOpen) {
            // A server that takes a connection but then hangs must not hold the journal forever.
            QSqlQuery(QStringLiteral("SET statement_timeout = 15000"), db);
        }
    }
    if (!m_serverOpen) {
        QSqlDatabase::removeDatabase(m_serverConnection);
        qWarning(
            "testmark: journal server not reached, results stay in the spool: %s", qUtf8Printable(reason));
    }
    return m_serverOpen;
}

void Journal::closeServer()
{
    if (QSqlDatabase::contains(m_serverConnection)) {
        QSqlDatabase::database(m_serverConnection, false).close();
        QSqlDatabase::removeDatabase(m_serverConnection);
    }
    m_serverOpen = false;
}

void Journal::deliver()
{
    // The connection is removed only once no handle of it is left.
    if (deliverRound() == RoundEnd::ServerLost)
        closeServer();
}

Journal::RoundEnd Journal::deliverRound()
{
    bool hasWork = !m_unspooled.empty();
    std::optional<QStringList> ids;
    QSqlDatabase spoolDb;
    if (m_spoolOpen) {
        spoolDb = QSqlDatabase::database(m_spoolConnection, false);
        ids = JournalRows::Ids(spoolDb, nullptr);
        hasWork = hasWork || (ids && !ids->isEmpty());
    }
    if (!hasWork || !openServer())
        return RoundEnd::Done;
    QSqlDatabase server = QSqlDatabase::database(m_serverConnection, false);

    // An insert that fails on a live connection is this attempt's own problem (the server refuses its
    // data); the others still go. One that fails on a dead connection ends the round.
    bool lost = false;
    const auto sent = [&](const JournalAttempt &attempt) {
        QString reason;
        switch (ServerRows::Submit(server, attempt, &reason)) {
        case ServerRows::Submitted::Inserted:
        case ServerRows::Submitted::AlreadyThere:
            return true;
        case ServerRows::Submitted::Conflict:
        case ServerRows::Submitted::Refused:
            // Not delivered: it stays in the spool for the administrator.
            qWarning("testmark: the journal server did not take attempt %s: %s", qUtf8Printable(attempt.id),
                qUtf8Printable(reason));
            return false;
        case ServerRows::Submitted::Failed:
            break;
        }
        QSqlQuery alive(server);
        if (!alive.exec(QStringLiteral("SELECT 1"))) {
            lost = true;
            return false;
        }
        qWarning("testmark: the journal server refused attempt %s: %s", qUtf8Printable(attempt.id),
            qUtf8Printable(reason));
        return false;
    };

    for (auto it = m_unspooled.begin(); it != m_unspooled.end() && !lost && !m_stopDelivery;) {
        if (sent(it->attempt))
            it = m_unspooled.erase(it);
        else
            ++it;
    }
    if (!ids || lost)
        return lost ? RoundEnd::ServerLost : RoundEnd::Done;
    for (const QString &id : *ids) {
        if (lost || m_stopDelivery)
            break;
        const std::optional<JournalAttempt> attempt = JournalRows::Read(spoolDb, id, nullptr);
        if (!attempt)
            continue; // another run of the program on this PC delivered it meanwhile
        // Removed from the spool only once the server has committed it; should the removal fail, the
        // next round sends it again and the server ignores the repeat.
        if (sent(*attempt))
            JournalRows::Remove(spoolDb, id, nullptr);
    }
    return lost ? RoundEnd::ServerLost : RoundEnd::Done;
}
