#pragma once

#include "JournalBackend.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QUuid>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

// One attempt to put into a journal; what a test does not care about has a plain default.
struct FixtureAttempt {
    QString id {};
    QString startedAt {}; // UTC, ISO 8601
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

    void CreateSchema()
    {
        QSqlDatabase db = Database();
        QString error;
        ASSERT_TRUE(CreateJournalSchema(db, &error)) << error.toStdString();
    }

    void Add(const FixtureAttempt &attempt)
    {
        QSqlQuery query(Database());
        query.prepare(QStringLiteral(
            "INSERT INTO attempts (id, started_at, finished_at, student, \"class\", question_count, "
            "correct_count, percent, mark, finished, test_sha256, host, os_user, program_version) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        const QString id
            = attempt.id.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : attempt.id;
        for (const QVariant &value : {QVariant(id), QVariant(attempt.startedAt), QVariant(attempt.startedAt),
                 QVariant(attempt.student), QVariant(attempt.className), QVariant(attempt.questionCount),
                 QVariant(attempt.correctCount),
                 attempt.percent ? QVariant(*attempt.percent) : QVariant(QMetaType(QMetaType::Int)),
                 attempt.mark ? QVariant(*attempt.mark) : QVariant(QMetaType(QMetaType::Int)),
                 QVariant(attempt.finished), QVariant(attempt.test), QVariant(attempt.host),
                 QVariant("teacher"), QVariant("1.0")})
            query.addBindValue(value);
        ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
        for (std::size_t i = 0; i < attempt.chosen.size(); ++i) {
            QSqlQuery answer(Database());
            answer.prepare(QStringLiteral("INSERT INTO answers (attempt_id, number, chosen, correct, "
                                          "\"right\") VALUES (?, ?, ?, ?, ?)"));
            const int correct = attempt.correct.at(i);
            answer.addBindValue(id);
            answer.addBindValue(static_cast<int>(i) + 1);
            answer.addBindValue(attempt.chosen[i]);
            answer.addBindValue(correct);
            answer.addBindValue(attempt.chosen[i] == correct ? 1 : 0);
            ASSERT_TRUE(answer.exec()) << answer.lastError().text().toStdString();
        }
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
// Times in the tests are read in one zone, three hours ahead of UTC all year, so that a local date and the
// stored UTC date differ late in the evening.
inline const bool MoscowTime = [] {
    qputenv("TZ", "Europe/Moscow");
    tzset();
    return true;
}();
