// Attempts of a served lesson in the teacher's journal, on the real server set up with the shipped file: a
// finished one arrives once, as the server judged it, and one broken off arrives once it can no longer
// finish; the PC role still neither writes nor reads the journal's attempts.

#include "JournalBackend.h"
#include "JournalReader.h"
#include "TestFileOnDisk.h"
#include "viewer/core/AttemptColumns.h"
#include "viewer/core/AttemptsModel.h"
#include "viewer/core/ServedLessons.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

#include <map>

namespace {

class ServedAttempts : public testing::Test {
protected:
    void SetUp() override
    {
        m_database = SharedPostgres::setUpDatabase(QStringLiteral(TESTMARK_SETUP_SQL));
        m_teacher.emplace(SharedPostgres::server().uri(m_database, QStringLiteral("testmark_teacher")));
        m_pc.emplace(SharedPostgres::server().uri(m_database, QStringLiteral("testmark_pc")));
        ASSERT_TRUE(m_teacher->isOpen() && m_pc->isOpen());
        // Three question lines, two asked blocks (correct options 1 and 0) and a cut-off block.
        const TestFileOnDisk file(
            "Столицы\n&Франция?\n#1 Лондон\n#5 Париж\n$\n&Египет?\n#5 Каир\n#1 Рим\n$\n&Хвост\n#5 x\n");
        QString error;
        const std::optional<ServedLessons::Replay> replay
            = ServedLessons::Read(file.Path().toStdString(), &error);
        ASSERT_TRUE(replay) << error.toStdString();
        ASSERT_TRUE(ServedLessons::Publish(m_teacher->db(), *replay, {}, &error)) << error.toStdString();
        ASSERT_TRUE(ServedLessons::Open(
            m_teacher->db(), QStringLiteral("1"), QStringLiteral("7Б"), std::nullopt, std::nullopt, &error))
            << error.toStdString();
    }

    // The statement as the PC role sends it, its values bound; the first value, or the server's refusal.
    std::optional<QVariant> Pc(const QString &sql, const QVariantList &values, QString *error = nullptr)
    {
        QSqlQuery query(m_pc->db());
        query.prepare(sql);
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (!query.exec()) {
            if (error)
                *error = query.lastError().databaseText();
            return std::nullopt;
        }
        return query.next() ? std::optional<QVariant>(query.value(0)) : std::optional<QVariant>(QVariant());
    }
    QString Fetch(const QString &student)
    {
        const std::optional<QVariant> replay
            = Pc(QStringLiteral("SELECT served_fetch(?, ?)"), {student, QStringLiteral("7Б")});
        EXPECT_TRUE(replay);
        return QJsonDocument::fromJson(replay.value_or(QVariant()).toString().toUtf8())
            .object()
            .value(QStringLiteral("attempt"))
            .toString();
    }
    void Answer(const QString &attempt, int number, int chosen)
    {
        EXPECT_EQ(Pc(QStringLiteral("SELECT served_answer(?::uuid, ?, ?)"), {attempt, number, chosen})
                      .value_or(QVariant())
                      .toString(),
            QStringLiteral("inserted"));
    }
    QString Superuser(const QString &sql)
    {
        QString output;
        QString error;
        EXPECT_TRUE(SharedPostgres::server().psql(sql, &error, &output, m_database)) << error.toStdString();
        return output;
    }
    // The teacher's list, by student.
    std::multimap<QString, AttemptRow> Rows()
    {
        AttemptsModel model;
        model.SetDatabase(m_teacher->db());
        EXPECT_TRUE(model.Refresh()) << model.Error().toStdString();
        std::multimap<QString, AttemptRow> rows;
        for (int row = 0; row < model.rowCount(); ++row)
            rows.emplace(model.Row(row).student, model.Row(row));
        return rows;
    }

    QString m_database;
    std::optional<JournalReader> m_teacher;
    std::optional<JournalReader> m_pc;
};

TEST_F(ServedAttempts, AFinishedAttemptIsInTheListOnceWithTheServersMark)
{
    const QString attempt = Fetch(QStringLiteral("Орлова Анна"));
    Answer(attempt, 1, 1);
    Answer(attempt, 2, 0);
    const QString finish = QStringLiteral("SELECT mark FROM served_finish(?::uuid)");
    // Two right of three question lines: 66 per cent, a 3. Asked again, nothing new is recorded.
    EXPECT_EQ(Pc(finish, {attempt}).value_or(QVariant()).toInt(), 3);
    EXPECT_EQ(Pc(finish, {attempt}).value_or(QVariant()).toInt(), 3);

    const std::multimap<QString, AttemptRow> rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    const AttemptRow &row = rows.begin()->second;
    EXPECT_EQ(row.student, QStringLiteral("Орлова Анна"));
    EXPECT_EQ(row.className, QStringLiteral("7Б"));
    EXPECT_TRUE(row.finished);
    EXPECT_EQ(row.correctCount, 2);
    EXPECT_EQ(row.questionCount, 3);
    EXPECT_EQ(row.percent, 66);
    EXPECT_EQ(row.mark, 3);
    EXPECT_FALSE(row.claimsDiffer);
    EXPECT_FALSE(row.rejudged);
    EXPECT_FALSE(row.testUnknown) << "the catalogue finds the published test's key";
    EXPECT_FALSE(row.receivedAtText.isEmpty());
    EXPECT_TRUE(
        AttemptColumns::EvidenceText(row).contains(QStringLiteral("проверена сервером школы на уроке")))
        << AttemptColumns::EvidenceText(row).toStdString();
    EXPECT_EQ(
        Superuser(QStringLiteral("SELECT number, chosen, correct, \"right\" FROM answers ORDER BY number")),
        QStringLiteral("1|1|1|1\n2|0|0|1\n"));
    EXPECT_EQ(Superuser(QStringLiteral("SELECT attempts FROM attempt_counts")), QStringLiteral("1\n"));
    // Not under the id the PC was given, which it could have sent a forged attempt under first.
    EXPECT_EQ(Superuser(QStringLiteral("SELECT count(*) FROM attempts WHERE id = '%1'").arg(attempt)),
        QStringLiteral("0\n"));
}

// An attempt left at its second question is recorded broken off, with the question lines it read, once its
// 12 hours are over, at the next close of a lesson; one still able to finish is not.
TEST_F(ServedAttempts, AnAttemptNeverFinishedArrivesBrokenOffOnceItCanNoLongerFinish)
{
    const QString left = Fetch(QStringLiteral("Белов Иван"));
    Answer(left, 1, 1);
    const QString going = Fetch(QStringLiteral("Серова Мария"));
    Superuser(QStringLiteral("UPDATE served_attempts SET started_at = now() - interval '13 hours' "
                             "WHERE id = '%1'")
                  .arg(left));
    QString error;
    ASSERT_TRUE(ServedLessons::Close(m_teacher->db(), std::nullopt, &error)) << error.toStdString();
    ASSERT_TRUE(ServedLessons::Close(m_teacher->db(), std::nullopt, &error)) << error.toStdString();

    const std::multimap<QString, AttemptRow> rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    const AttemptRow &row = rows.begin()->second;
    EXPECT_EQ(row.student, QStringLiteral("Белов Иван"));
    EXPECT_FALSE(row.finished);
    EXPECT_EQ(row.questionCount, 2) << "the first block's line and the one it stopped at";
    EXPECT_EQ(row.correctCount, 1);
    EXPECT_EQ(row.answered, 1);

    // The one still going finishes after the close, and arrives then.
    Answer(going, 1, 0);
    Answer(going, 2, 0);
    EXPECT_EQ(
        Pc(QStringLiteral("SELECT mark FROM served_finish(?::uuid)"), {going}).value_or(QVariant()).toInt(),
        2);
    EXPECT_EQ(Rows().count(QStringLiteral("Серова Мария")), 1u);
}

// A journal whose served attempts finished before the server recorded them gets them when the setup file
// runs again, once however often it runs, and the test's stored key does not judge them again.
TEST_F(ServedAttempts, TheSetupFileRunAgainRecordsAnEarlierFinishedAttemptOnce)
{
    const QString attempt = Fetch(QStringLiteral("Орлова Анна"));
    Answer(attempt, 1, 0);
    Answer(attempt, 2, 0);
    ASSERT_TRUE(Pc(QStringLiteral("SELECT * FROM served_finish(?::uuid)"), {attempt}));
    Superuser(QStringLiteral(
        "DELETE FROM answers; DELETE FROM attempts; UPDATE served_attempts SET journal_id = NULL"));
    for (int run = 0; run < 2; ++run) {
        QString error;
        ASSERT_TRUE(SharedPostgres::server().psqlFile(QStringLiteral(TESTMARK_SETUP_SQL), &error, m_database))
            << error.toStdString();
        const std::multimap<QString, AttemptRow> rows = Rows();
        ASSERT_EQ(rows.size(), 1u) << "run " << run;
        EXPECT_EQ(rows.begin()->second.correctCount, 1);
        EXPECT_EQ(rows.begin()->second.mark, 2);
        EXPECT_FALSE(rows.begin()->second.rejudged);
    }
    EXPECT_EQ(Superuser(QStringLiteral("SELECT count(*) FROM verdicts")), QStringLiteral("0\n"));
}

TEST_F(ServedAttempts, ThePcRoleStillNeitherWritesNorReadsTheAttempts)
{
    const QString attempt = Fetch(QStringLiteral("Орлова Анна"));
    Answer(attempt, 1, 1);
    Answer(attempt, 2, 0);
    ASSERT_TRUE(Pc(QStringLiteral("SELECT * FROM served_finish(?::uuid)"), {attempt}));
    for (const char *sql : {"SELECT count(*) FROM attempts", "SELECT count(*) FROM answers",
             "INSERT INTO attempts (id, started_at, finished_at, student, \"class\", question_count, "
             "correct_count, finished, test_sha256, host, os_user, program_version) "
             "VALUES ('x', '', '', '', '', 0, 0, 1, '', '', '', '')",
             "SELECT served_record(?::uuid)", "SELECT served_record_broken_off()"}) {
        QString error;
        const QVariantList values
            = QString::fromUtf8(sql).contains(QLatin1Char('?')) ? QVariantList {attempt} : QVariantList {};
        EXPECT_FALSE(Pc(QString::fromUtf8(sql), values, &error)) << sql;
        EXPECT_TRUE(error.contains(QStringLiteral("permission denied")))
            << sql << ": " << error.toStdString();
    }
}

} // namespace
