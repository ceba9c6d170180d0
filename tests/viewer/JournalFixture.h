#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <QUuid>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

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

// A journal in an SQLite file of a temporary folder, with the journal's two tables.
class SqliteJournal {
public:
    explicit SqliteJournal(const QString &connection = QStringLiteral("fixture"))
        : m_connection(connection)
        , m_path(m_folder.filePath(QStringLiteral("journal.sqlite")))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(m_path);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery(db).exec(
            QStringLiteral("PRAGMA synchronous = OFF")); // a test file need not survive a power cut
    }
    ~SqliteJournal()
    {
        Database().close();
        QSqlDatabase::removeDatabase(m_connection);
    }

    QSqlDatabase Database() const { return QSqlDatabase::database(m_connection); }
    QString Path() const { return m_path; }
    QString Uri() const { return QStringLiteral("sqlite:") + m_path; }

    void CreateSchema()
    {
        Exec("CREATE TABLE attempts (id TEXT PRIMARY KEY, started_at TEXT, finished_at TEXT, student TEXT, "
             "\"class\" TEXT, question_count INTEGER, correct_count INTEGER, percent INTEGER, mark INTEGER, "
             "finished INTEGER, test_sha256 TEXT, host TEXT, os_user TEXT, program_version TEXT)");
        Exec("CREATE TABLE answers (attempt_id TEXT, number INTEGER, chosen INTEGER, \"correct\" INTEGER, "
             "\"right\" INTEGER)");
    }

    void Add(const FixtureAttempt &attempt)
    {
        QSqlQuery query(Database());
        query.prepare(
            QStringLiteral("INSERT INTO attempts VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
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
            answer.prepare(QStringLiteral("INSERT INTO answers VALUES (?, ?, ?, ?, ?)"));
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
    QTemporaryDir m_folder;
    QString m_connection;
    QString m_path;
};

// Times in the tests are read in one zone, three hours ahead of UTC all year, so that a local date and the
// stored UTC date differ late in the evening.
inline const bool MoscowTime = [] {
    qputenv("TZ", "Europe/Moscow");
    tzset();
    return true;
}();
