#include "journal/ServedClient.h"

#include "journal/JournalDatabase.h"
#include "journal/SpoolFile.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <chrono>
#include <vector>

namespace {

// A connection of the calling thread under a name of its own, removed when it goes.
class Connection {
public:
    Connection(const JournalUri &uri, QString *error)
        : m_name(QStringLiteral("served-") + SpoolFile::UniqueName())
    {
        m_db = OpenJournalDatabase(uri, m_name, error);
    }
    ~Connection()
    {
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    QSqlDatabase &Db() { return m_db; }
    bool IsOpen() const { return m_db.isOpen(); }

private:
    QString m_name;
    QSqlDatabase m_db;
};

QString Reason(const QSqlQuery &query)
{
    const QSqlError error = query.lastError();
    QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    if (text.startsWith(QStringLiteral("ERROR:  ")))
        text.remove(0, 8);
    return text.trimmed();
}

// How the server took one answer: it has it (or had it), it refused it (and still answers), or it is away.
enum class HandedOver { Taken, Refused, Away };

HandedOver HandOver(QSqlDatabase &db, const QString &attempt, int number, int chosen, QString &reason)
{
    QSqlQuery hand(db);
    hand.prepare(QStringLiteral("SELECT served_answer(?::uuid, ?, ?)"));
    hand.addBindValue(attempt);
    hand.addBindValue(number);
    hand.addBindValue(chosen);
    if (hand.exec() && hand.next())
        return HandedOver::Taken;
    reason = Reason(hand);
    QSqlQuery alive(db);
    return alive.exec(QStringLiteral("SELECT 1")) ? HandedOver::Refused : HandedOver::Away;
}

// How long an answer the server could not take waits before it is sent again.
constexpr auto RetryAfter = std::chrono::seconds(1);

} // namespace

ServedClient::ServedClient(JournalUri uri, QString spoolPath)
    : m_uri(std::move(uri))
    , m_spoolPath(std::move(spoolPath))
{ }

ServedClient::~ServedClient()
{
    m_worker.Stop();
}

std::optional<ServedReplay> ServedClient::Fetch(
    const QString &student, const QString &className, QString *error)
{
    QString reason;
    Connection server(m_uri, &reason);
    std::optional<ServedReplay> replay;
    if (server.IsOpen()) {
        QSqlQuery query(server.Db());
        query.prepare(QStringLiteral("SELECT served_fetch(?, ?)"));
        query.addBindValue(student);
        query.addBindValue(className);
        if (!query.exec() || !query.next())
            reason = Reason(query);
        else if (!(replay = ServedReplay::FromJson(query.value(0).toString().toUtf8())))
            reason = QStringLiteral("сервер школы прислал не тест");
    }
    if (!replay) {
        if (error)
            *error = reason;
        return std::nullopt;
    }
    {
        JournalWorker::Lock lock = m_worker.Hold();
        m_attempt = replay->attempt;
    }
    m_worker.Start([this] { Run(); });
    return replay;
}

void ServedClient::Answer(int number, int chosen)
{
    {
        JournalWorker::Lock lock = m_worker.Hold();
        m_pending.emplace_back(number, chosen);
        m_worker.Ask(lock);
    }
    m_worker.Wake();
}

std::optional<ServedVerdict> ServedClient::Verdict(int timeoutMs, QString *error)
{
    QString attempt;
    std::uint64_t asked = 0;
    {
        JournalWorker::Lock lock = m_worker.Hold();
        attempt = m_attempt;
        asked = m_worker.Asked(lock);
    }
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    if (attempt.isEmpty())
        return fail(QStringLiteral("тест не получен с сервера школы"));
    if (!m_worker.WaitDone(asked, JournalWorker::Clock::now() + std::chrono::milliseconds(timeoutMs)))
        return fail(QStringLiteral("сервер школы ещё не получил все ответы"));
    QString reason;
    Connection server(m_uri, &reason);
    if (!server.IsOpen())
        return fail(reason);
    QSqlQuery query(server.Db());
    query.prepare(QStringLiteral("SELECT * FROM served_finish(?::uuid)"));
    query.addBindValue(attempt);
    if (!query.exec() || !query.next())
        return fail(Reason(query));
    const auto number = [&](int column) {
        return query.value(column).isNull() ? std::nullopt : std::optional<int>(query.value(column).toInt());
    };
    return ServedVerdict {query.value(0).toInt(), query.value(1).toInt(), number(2), number(3), number(4)};
}

QString ServedClient::Problem() const
{
    JournalWorker::Lock lock = m_worker.Hold();
    return m_problem;
}

// The worker: each answer goes to the spool first, then to the server in the order given; one the server
// could not take (away, too slow) is sent again, one it refused is dropped and told.
void ServedClient::Run()
{
    const QString spoolName = QStringLiteral("served-spool-") + SpoolFile::UniqueName();
    struct RemoveSpool {
        QString name;
        ~RemoveSpool() { QSqlDatabase::removeDatabase(name); }
    } removeSpool {spoolName};
    QSqlDatabase spool = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), spoolName);
    spool.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    const auto open = [&spool](const QString &path) {
        spool.close();
        spool.setDatabaseName(path);
        QSqlQuery make(spool);
        return spool.open()
            && make.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS served_answers (attempt TEXT NOT NULL, "
                                        "number INTEGER NOT NULL, chosen INTEGER NOT NULL, "
                                        "PRIMARY KEY (attempt, number))"));
    };
    // A spool that cannot be written keeps the answers in memory, sent while the program runs.
    if (m_spoolPath.isEmpty() || !open(m_spoolPath)) {
        if (!m_spoolPath.isEmpty()) {
            JournalWorker::Lock lock = m_worker.Hold();
            m_problem
                = QStringLiteral("ответы не записать в %1: они хранятся только в памяти").arg(m_spoolPath);
        }
        open(QStringLiteral(":memory:"));
    }
    std::optional<Connection> server;
    std::uint64_t delivered = 0;
    JournalWorker::Lock lock = m_worker.Hold();
    const QString attempt = m_attempt;
    auto retryAt = JournalWorker::Clock::time_point::min();
    while (!m_worker.Stopping(lock)) {
        std::deque<std::pair<int, int>> taken;
        taken.swap(m_pending);
        lock.unlock();
        for (const auto &[number, chosen] : taken) {
            QSqlQuery keep(spool);
            keep.prepare(QStringLiteral("INSERT OR IGNORE INTO served_answers VALUES (?, ?, ?)"));
            keep.addBindValue(attempt);
            keep.addBindValue(number);
            keep.addBindValue(chosen);
            keep.exec();
        }
        // Answers the server could not take wait for retryAt, those given meanwhile too.
        if (JournalWorker::Clock::now() >= retryAt) {
            bool away = false;
            QSqlQuery waiting(spool);
            waiting.prepare(QStringLiteral(
                "SELECT number, chosen FROM served_answers WHERE attempt = ? ORDER BY number"));
            waiting.addBindValue(attempt);
            waiting.exec();
            std::vector<std::pair<int, int>> kept;
            while (waiting.next())
                kept.emplace_back(waiting.value(0).toInt(), waiting.value(1).toInt());
            waiting.finish();
            for (const auto &[number, chosen] : kept) {
                if (!server || !server->IsOpen()) {
                    QString reason;
                    server.emplace(m_uri, &reason);
                }
                QString reason;
                const HandedOver outcome = server->IsOpen()
                    ? HandOver(server->Db(), attempt, number, chosen, reason)
                    : HandedOver::Away;
                if (outcome == HandedOver::Away) {
                    away = true;
                    server.reset();
                    break;
                }
                if (outcome == HandedOver::Refused) {
                    JournalWorker::Lock told = m_worker.Hold();
                    m_problem = reason;
                }
                QSqlQuery forget(spool);
                forget.prepare(QStringLiteral("DELETE FROM served_answers WHERE attempt = ? AND number = ?"));
                forget.addBindValue(attempt);
                forget.addBindValue(number);
                forget.exec();
                ++delivered;
            }
            retryAt
                = away ? JournalWorker::Clock::now() + RetryAfter : JournalWorker::Clock::time_point::min();
        }
        lock.lock();
        m_worker.SetDone(lock, delivered);
        m_worker.Wake();
        if (m_pending.empty() && !m_worker.Stopping(lock))
            m_worker.Wait(lock,
                retryAt == JournalWorker::Clock::time_point::min() ? JournalWorker::Clock::time_point::max()
                                                                   : retryAt);
    }
}
