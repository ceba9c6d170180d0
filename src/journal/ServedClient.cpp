#include "journal/ServedClient.h"

#include "journal/JournalDatabase.h"
#include "journal/SpoolFile.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <chrono>
#include <utility>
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
    // The server's own message is its first line; the rest names the function's line, not for a student.
    return text.section(QLatin1Char('\n'), 0, 0).trimmed();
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
    JournalWorker::Lock lock = m_worker.Hold();
    StartWorker(lock);
    m_fetchAsked.emplace(student, className);
    m_fetchDone = false;
    m_worker.Wake();
    const bool done = m_worker.Wait(
        lock, [this] { return m_fetchDone; },
        JournalWorker::Clock::now() + std::chrono::milliseconds(FetchWaitMs));
    std::optional<ServedReplay> replay;
    if (done && !m_fetched.isEmpty() && !(replay = ServedReplay::FromJson(m_fetched)))
        m_reason = QStringLiteral("сервер школы прислал не тест");
    if (replay) {
        m_attempt = replay->attempt;
        return replay;
    }
    if (error)
        *error = done ? m_reason : QStringLiteral("сервер школы не ответил вовремя");
    return std::nullopt;
}

void ServedClient::StartWorker(JournalWorker::Lock &lock)
{
    if (m_worker.Started(lock))
        return;
    lock.unlock();
    m_worker.Start([this] { Run(); });
    lock.lock();
}

void ServedClient::Prepare()
{
    {
        JournalWorker::Lock lock = m_worker.Hold();
        m_prepareAsked = true;
        StartWorker(lock);
    }
    m_worker.Wake();
}

std::optional<ServedVerdict> ServedClient::VerdictIfGiven()
{
    {
        JournalWorker::Lock lock = m_worker.Hold();
        if (m_verdictDone && m_verdict)
            return m_verdict;
        if (m_attempt.isEmpty() || m_verdictAsked)
            return std::nullopt;
        m_verdictAsked = true;
        m_verdictDone = false;
    }
    m_worker.Wake();
    return std::nullopt;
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
    JournalWorker::Lock lock = m_worker.Hold();
    QString reason;
    if (m_attempt.isEmpty()) {
        reason = QStringLiteral("тест не получен с сервера школы");
    } else {
        m_verdictAsked = true;
        m_verdictDone = false;
        m_worker.Wake();
        if (!m_worker.Wait(
                lock, [this] { return m_verdictDone; },
                JournalWorker::Clock::now() + std::chrono::milliseconds(timeoutMs)))
            reason = QStringLiteral("сервер школы ещё не подсчитал результат");
        else if (m_verdict)
            return m_verdict;
        else
            reason = m_reason;
    }
    if (error)
        *error = reason;
    return std::nullopt;
}

QString ServedClient::Problem() const
{
    JournalWorker::Lock lock = m_worker.Hold();
    return m_problem;
}

// The worker: the fetch asked for; each answer to the spool first, then to the server in the order given,
// one the server could not take (away, too slow) sent again, one it refused dropped and told; the verdict
// once the server has every answer.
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
        // The answers are the student's own, like the journal's spool.
        QString reason;
        if (path != QLatin1String(":memory:") && !SpoolFile::MakePrivate(path, &reason))
            return false;
        spool.close();
        spool.setDatabaseName(path);
        QSqlQuery make(spool);
        // As the journal's spool: an answer written is there after a power cut.
        return spool.open() && make.exec(QStringLiteral("PRAGMA journal_mode=WAL"))
            && make.exec(QStringLiteral("PRAGMA synchronous=FULL"))
            && make.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS served_answers (attempt TEXT NOT NULL, "
                                        "number INTEGER NOT NULL, chosen INTEGER NOT NULL, "
                                        "PRIMARY KEY (attempt, number))"));
    };
    // A spool that cannot be written keeps the answers in memory, sent while the program runs. Opened as the
    // client is made ready, else after the fetch while the student reads the first question: the test waits
    // for nothing but the server.
    bool spoolOpen = false;
    const auto openSpool = [&] {
        if (spoolOpen)
            return;
        spoolOpen = true;
        if (m_spoolPath.isEmpty() || !open(m_spoolPath)) {
            if (!m_spoolPath.isEmpty()) {
                JournalWorker::Lock lock = m_worker.Hold();
                m_problem = QStringLiteral("ответы не записать в %1: они хранятся только в памяти")
                                .arg(m_spoolPath);
            }
            open(QStringLiteral(":memory:"));
        }
    };
    const auto keep = [&spool](const QString &attempt, const std::deque<std::pair<int, int>> &answers) {
        spool.transaction();
        for (const auto &[number, chosen] : answers) {
            QSqlQuery kept(spool);
            kept.prepare(QStringLiteral("INSERT OR IGNORE INTO served_answers VALUES (?, ?, ?)"));
            kept.addBindValue(attempt);
            kept.addBindValue(number);
            kept.addBindValue(chosen);
            kept.exec();
        }
        spool.commit();
    };
    std::optional<Connection> server;
    QString connectFailure;
    const auto connected = [&] {
        if (!server || !server->IsOpen()) {
            connectFailure.clear();
            server.emplace(m_uri, &connectFailure);
        }
        return server->IsOpen();
    };
    std::uint64_t delivered = 0;
    auto retryAt = JournalWorker::Clock::time_point::min();
    JournalWorker::Lock lock = m_worker.Hold();
    while (!m_worker.Stopping(lock)) {
        if (std::exchange(m_prepareAsked, false) && !m_fetchAsked) {
            lock.unlock();
            connected();
            lock.lock();
            // "ОК" pressed meanwhile: the fetch first, the spool after it.
            if (m_fetchAsked)
                continue;
        }
        std::optional<std::pair<QString, QString>> fetch;
        fetch.swap(m_fetchAsked);
        std::deque<std::pair<int, int>> taken;
        taken.swap(m_pending);
        const QString attempt = m_attempt;
        const bool verdictAsked = m_verdictAsked;
        lock.unlock();

        if (fetch) {
            QByteArray fetched;
            QString reason;
            // A connection opened earlier may have broken since (the server restarted, the PC slept): one
            // that no longer answers is opened again, once.
            for (int tries = server && server->IsOpen() ? 2 : 1; tries > 0; --tries) {
                if (!connected()) {
                    // libpq's words are for the administrator: the student is told in Russian first.
                    reason = QStringLiteral("нет связи с сервером школы (%1)")
                                 .arg(connectFailure.section(QLatin1Char('\n'), 0, 0).trimmed());
                    server.reset();
                    break;
                }
                bool answered = false;
                {
                    QSqlQuery query(server->Db());
                    query.prepare(QStringLiteral("SELECT served_fetch(?, ?)"));
                    query.addBindValue(fetch->first);
                    query.addBindValue(fetch->second);
                    if (query.exec() && query.next()) {
                        fetched = query.value(0).toString().toUtf8();
                        reason.clear();
                        break;
                    }
                    reason = Reason(query);
                    QSqlQuery alive(server->Db());
                    answered = alive.exec(QStringLiteral("SELECT 1")); // then it was the server's refusal
                }
                if (answered)
                    break;
                server.reset();
            }
            lock.lock();
            m_fetched = fetched;
            m_reason = reason;
            m_fetchDone = true;
            m_worker.Wake();
            continue; // the caller takes the attempt before its answers come
        }
        openSpool();
        // The answers of a round in one transaction, and those delivered in another: one write each.
        keep(attempt, taken);
        bool waiting = retryAt != JournalWorker::Clock::time_point::min();
        // Answers the server could not take wait for retryAt, those given meanwhile too.
        if (JournalWorker::Clock::now() >= retryAt) {
            bool away = false;
            // Every attempt's: those an earlier run left (it ended or crashed first) go too, each in order.
            QSqlQuery kept(spool);
            kept.exec(QStringLiteral(
                "SELECT attempt, number, chosen FROM served_answers ORDER BY attempt, number"));
            struct Kept {
                QString attempt;
                int number;
                int chosen;
            };
            std::vector<Kept> answers;
            while (kept.next())
                answers.push_back({kept.value(0).toString(), kept.value(1).toInt(), kept.value(2).toInt()});
            kept.finish();
            std::vector<std::pair<QString, int>> handed;
            for (const auto &[of, number, chosen] : answers) {
                QString reason;
                const HandedOver outcome
                    = connected() ? HandOver(server->Db(), of, number, chosen, reason) : HandedOver::Away;
                if (outcome == HandedOver::Away) {
                    away = true;
                    server.reset();
                    break;
                }
                if (outcome == HandedOver::Refused) {
                    JournalWorker::Lock told = m_worker.Hold();
                    m_problem = reason;
                }
                handed.emplace_back(of, number);
                if (of == attempt)
                    ++delivered;
            }
            spool.transaction();
            for (const auto &[of, number] : handed) {
                QSqlQuery forget(spool);
                forget.prepare(QStringLiteral("DELETE FROM served_answers WHERE attempt = ? AND number = ?"));
                forget.addBindValue(of);
                forget.addBindValue(number);
                forget.exec();
            }
            spool.commit();
            retryAt
                = away ? JournalWorker::Clock::now() + RetryAfter : JournalWorker::Clock::time_point::min();
            waiting = away;
        }
        std::optional<ServedVerdict> verdict;
        QString reason;
        bool judged = false;
        if (verdictAsked && !waiting && connected()) {
            QSqlQuery query(server->Db());
            query.prepare(QStringLiteral("SELECT * FROM served_finish(?::uuid)"));
            query.addBindValue(attempt);
            if (query.exec() && query.next()) {
                const auto number = [&](int column) {
                    return query.value(column).isNull() ? std::nullopt
                                                        : std::optional<int>(query.value(column).toInt());
                };
                verdict = ServedVerdict {
                    query.value(0).toInt(), query.value(1).toInt(), number(2), number(3), number(4)};
                judged = true;
            } else {
                reason = Reason(query);
                // A refusal is the verdict's answer; a server gone away is asked again.
                QSqlQuery alive(server->Db());
                judged = alive.exec(QStringLiteral("SELECT 1"));
                if (!judged) {
                    server.reset();
                    retryAt = JournalWorker::Clock::now() + RetryAfter;
                }
            }
        } else if (verdictAsked && !waiting) {
            server.reset();
            retryAt = JournalWorker::Clock::now() + RetryAfter;
        }
        lock.lock();
        m_worker.SetDone(lock, delivered);
        // A verdict asked before answers that came after it waits for those.
        if (judged && m_pending.empty()) {
            m_verdict = verdict;
            m_reason = reason;
            m_verdictAsked = false;
            m_verdictDone = true;
        }
        m_worker.Wake();
        // Whatever was asked while this round ran is done before it waits.
        const bool asked = !m_pending.empty() || m_fetchAsked || (m_verdictAsked && !verdictAsked);
        if (!asked && !m_worker.Stopping(lock))
            m_worker.Wait(lock,
                retryAt == JournalWorker::Clock::time_point::min() ? JournalWorker::Clock::time_point::max()
                                                                   : retryAt);
    }
    // Answers given just before the end still go to the spool, for the next start to hand over.
    std::deque<std::pair<int, int>> left;
    left.swap(m_pending);
    const QString attempt = m_attempt;
    lock.unlock();
    if (!left.empty()) {
        openSpool();
        keep(attempt, left);
    }
}
