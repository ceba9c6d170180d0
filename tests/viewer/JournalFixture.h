#pragma once

#include "JournalBackend.h"
#include "journal/JournalRows.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

// One attempt to put into a journal; what a test does not care about has a plain default.
struct FixtureAttempt {
    QString id {};
    QString startedAt {}; // UTC, ISO 8601
    QString finishedAt {}; // the same; empty: when it started
    QString student {};
    QString className {};
    QString test = QStringLiteral("aaaa");
    int questionCount = 4;
    int correctCount = 2;
    std::optional<int> percent = 50;
    std::optional<int> mark = 2;
    int finished = 1;
    QString host = QStringLiteral("PC-01");
    std::vector<int> chosen {}; // 0-based per question, -1 for none
    std::vector<int> correct {}; // 0-based per question, -1 for none
};

// A journal of either kind, opened and created by the journal layer itself: an SQLite file in a temporary
// folder, or a fresh database on the PostgreSQL server that the test binary starts at its first use.
class TestJournal {
public:
    explicit TestJournal(
        Backend backend = Backend::Sqlite, const QString &connection = QStringLiteral("fixture"))
        : m_backend(backend)
        , m_connection(connection)
    {
        QString error;
        QSqlDatabase db = OpenJournalDatabase(m_backend.uri(), m_connection, &error);
        EXPECT_TRUE(db.isOpen()) << error.toStdString();
        if (backend == Backend::Sqlite)
            QSqlQuery(db).exec(
                QStringLiteral("PRAGMA synchronous = OFF")); // a test file need not survive a power cut
    }
    ~TestJournal()
    {
        Database().close();
        QSqlDatabase::removeDatabase(m_connection);
    }

    QSqlDatabase Database() const { return QSqlDatabase::database(m_connection, false); }
    const JournalUri &Uri() const { return m_backend.uri(); }
    QString UriText() const { return m_backend.uriText(); }
    QString DatabaseName() const { return m_backend.database(); } // PostgreSQL only

    void CreateSchema()
    {
        QSqlDatabase db = Database();
        QString error;
        ASSERT_TRUE(CreateJournalSchema(db, &error)) << error.toStdString();
    }

    // Written by the journal layer's own writer, as a PC writes it.
    void Add(const FixtureAttempt &fixture)
    {
        JournalAttempt attempt;
        attempt.id = fixture.id.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : fixture.id;
        attempt.startedAt = fixture.startedAt;
        attempt.finishedAt = fixture.finishedAt.isEmpty() ? fixture.startedAt : fixture.finishedAt;
        attempt.student = fixture.student;
        attempt.className = fixture.className;
        attempt.questionCount = fixture.questionCount;
        attempt.correctCount = fixture.correctCount;
        attempt.percent = fixture.percent;
        attempt.mark = fixture.mark;
        attempt.finished = fixture.finished != 0;
        attempt.testSha256 = fixture.test;
        attempt.host = fixture.host;
        attempt.osUser = QStringLiteral("ученик");
        attempt.programVersion = QStringLiteral("1.0");
        for (std::size_t i = 0; i < fixture.chosen.size(); ++i) {
            const int correct = fixture.correct.at(i);
            attempt.answers.append(
                {static_cast<int>(i) + 1, fixture.chosen[i], correct, fixture.chosen[i] == correct});
        }
        QSqlDatabase db = Database();
        QString error;
        ASSERT_TRUE(JournalRows::Insert(db, attempt, &error)) << error.toStdString();
    }

    // Every attempt's id, for the figures that take the attempts to count.
    QStringList AttemptIds() const
    {
        QStringList ids;
        QSqlQuery query(Database());
        EXPECT_TRUE(query.exec(QStringLiteral("SELECT id FROM attempts")))
            << query.lastError().text().toStdString();
        while (query.next())
            ids << query.value(0).toString();
        return ids;
    }

    void Exec(const char *sql)
    {
        QSqlQuery query(Database());
        ASSERT_TRUE(query.exec(QString::fromUtf8(sql))) << query.lastError().text().toStdString();
    }

private:
    BackendFixture m_backend;
    QString m_connection;
};
// Times in the tests are read in one zone, three hours ahead of UTC all year (Moscow's since 2014), so that a
// local date and the stored UTC date differ late in the evening. Written the POSIX way, which the C library
// of Linux and that of Windows both read; Windows knows no "Europe/Moscow".
inline const bool MoscowTime = [] {
    qputenv("TZ", "MSK-3");
    tzset();
    return true;
}();
