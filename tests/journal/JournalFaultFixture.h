#pragma once

// What the journal's fault tests share: the journal against the suite's PostgreSQL server with a spool in a
// folder of its own, what the journal tells about the attempts, and the server's processes to stop.

#include "JournalBackend.h"
#include "JournalReader.h"
#include "journal/AttemptRecorder.h"
#include "journal/Journal.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <map>
#include <mutex>
#include <optional>

inline const AttemptRecorder::Identity Pc {
    QStringLiteral("pc-21"), QStringLiteral("student"), QStringLiteral("1.0")};

// Polls until `done` or about a minute has passed; the bound only keeps a broken case from hanging.
template <class F> inline bool Eventually(F done, int ms = 60000)
{
    // The condition is tested before the clock, so it runs at least once, and a change during the
    // last sleep still counts.
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// What the journal tells about the attempts that ended, from whatever thread it comes.
class SavedLog {
public:
    explicit SavedLog(Journal &journal)
    {
        // A direct connection runs the lambda in the emitting thread, with no event loop needed;
        // hence the mutex. The lambda holds this, so the log has to live as long as the journal
        // may emit.
        QObject::connect(
            &journal, &Journal::saved, &journal,
            [this](const QString &id, Journal::Saved where, const QString &) {
                const std::lock_guard lock(m_mutex);
                // A later report replaces the earlier one, so an attempt first spooled and then
                // delivered ends as Journal.
                m_where[id] = where;
            },
            Qt::DirectConnection);
        QObject::connect(
            &journal, &Journal::problem, &journal,
            [this](const QString &text) {
                const std::lock_guard lock(m_mutex);
                m_problems << text;
            },
            Qt::DirectConnection);
    }
    // An empty result means that nothing has been reported for this id yet.
    std::optional<Journal::Saved> where(const QString &id)
    {
        const std::lock_guard lock(m_mutex);
        const auto it = m_where.find(id);
        return it == m_where.end() ? std::nullopt : std::optional(it->second);
    }
    QStringList problems()
    {
        const std::lock_guard lock(m_mutex);
        return m_problems;
    }

private:
    std::mutex m_mutex;
    std::map<QString, Journal::Saved> m_where;
    QStringList m_problems;
};

class JournalFaultFixture : public testing::Test {
protected:
    void TearDown() override
    {
        server().thaw();
        if (!server().isRunning()) {
            QString error;
            EXPECT_TRUE(server().start(&error)) << error.toStdString();
        }
    }
    static PostgresServer &server() { return SharedPostgres::server(); }
    void startServer()
    {
        QString error;
        ASSERT_TRUE(server().start(&error)) << error.toStdString();
    }
    void freezeServer() { ASSERT_TRUE(server().freeze()); }
    Journal::Places places() const
    {
        return {m_dir.path() + QStringLiteral("/home/spool.sqlite"),
            m_dir.path() + QStringLiteral("/run/spool.sqlite"), {}};
    }
    std::unique_ptr<Journal> journal(Journal::Places where)
    {
        auto journal = std::make_unique<Journal>(m_target.uri(), std::move(where));
        m_log = std::make_unique<SavedLog>(*journal);
        journal->Start();
        return journal;
    }
    // One whole attempt; returns its id.
    static QString takeTest(AttemptRecorder &recorder, const QString &student)
    {
        recorder.Started(student, QStringLiteral("6Б"), nullptr);
        recorder.Answered(0, 0, true, 1, 1);
        recorder.Answered(1, 0, false, 2, 1);
        recorder.Ended({student, QStringLiteral("6Б"), 2, 1, 50, 2});
        return recorder.AttemptId();
    }
    int onServer()
    {
        QString output;
        if (!server().psql(
                QStringLiteral("SELECT count(*) FROM attempts"), nullptr, &output, m_target.database()))
            return -1;
        return output.trimmed().toInt();
    }
    static QList<JournalAttempt> inSpool(const QString &path)
    {
        JournalUri spool;
        spool.path = path;
        JournalReader reader(spool);
        return reader.all();
    }

    BackendFixture m_target {Backend::Postgresql};
    QTemporaryDir m_dir;
    std::unique_ptr<SavedLog> m_log;
};
