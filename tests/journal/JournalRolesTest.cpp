#include "JournalBackend.h"
#include "JournalReader.h"
#include "journal/AttemptRecorder.h"
#include "journal/Journal.h"

#include <QSqlRecord>

namespace {

const QString kPcRole = QStringLiteral("testmark_pc");
const QString kTeacherRole = QStringLiteral("testmark_teacher");

// A journal database set up as the administrator does it, with the shipped file, holding one attempt
// delivered by a class PC through the PC role.
class JournalRolesTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_database = SharedPostgres::freshDatabase();
        QString error;
        // Twice: running the setup again changes nothing and fails nothing.
        ASSERT_TRUE(server().psqlFile(QStringLiteral(TESTMARK_SETUP_SQL), &error, s_database))
            << error.toStdString();
        ASSERT_TRUE(server().psqlFile(QStringLiteral(TESTMARK_SETUP_SQL), &error, s_database))
            << error.toStdString();

        QTemporaryDir spool;
        Journal journal(server().uri(s_database, kPcRole), spool.path() + QStringLiteral("/spool.sqlite"));
        journal.Start();
        AttemptRecorder recorder(
            journal, {QStringLiteral("pc-3"), QStringLiteral("student"), QStringLiteral("1.0")});
        recorder.Started(QStringLiteral("Орлова"), QStringLiteral("11А"), nullptr);
        recorder.Answered(0, 0, true, 1, 1);
        recorder.Ended({QStringLiteral("Орлова"), QStringLiteral("11А"), 1, 1, 100, 5});
        ASSERT_TRUE(journal.WaitUntilIdle(30000));
    }
    static PostgresServer &server() { return SharedPostgres::server(); }
    static bool runAs(const QString &role, const QString &sql, QString *output = nullptr)
    {
        QString error;
        return server().psql(sql, &error, output, s_database, role);
    }
    static QString attemptsAsSuperuser()
    {
        QString output;
        server().psql(
            QStringLiteral("SELECT student, \"class\", question_count, correct_count, percent, mark "
                           "FROM attempts; SELECT count(*) FROM answers"),
            nullptr, &output, s_database);
        return output;
    }

    static inline QString s_database;
};

TEST_F(JournalRolesTest, ThePcRoleDeliversAttempts)
{
    EXPECT_EQ(attemptsAsSuperuser(), QStringLiteral("Орлова|11А|1|1|100|5\n1\n"));
}

// Everything a student with the PC role's login might try: none of it reads or changes a row.
struct Forbidden {
    const char *name;
    const char *sql;
};

void PrintTo(const Forbidden &f, std::ostream *os)
{
    *os << f.name;
}

class PcRoleForbiddenTest : public JournalRolesTest, public testing::WithParamInterface<Forbidden> { };

TEST_P(PcRoleForbiddenTest, Refused)
{
    const QString before = attemptsAsSuperuser();
    QString output;
    EXPECT_FALSE(runAs(kPcRole, QString::fromUtf8(GetParam().sql), &output)) << output.toStdString();
    EXPECT_EQ(attemptsAsSuperuser(), before);
}

const Forbidden kForbidden[] = {
    {"SelectAttempts", "SELECT * FROM attempts"},
    {"SelectOneColumn", "SELECT student FROM attempts"},
    {"CountAttempts", "SELECT count(*) FROM attempts"},
    {"SelectAnswers", "SELECT * FROM answers"},
    {"ReturningReadsBack",
        "INSERT INTO attempts VALUES ('x', '', '', '', '', 0, 0, NULL, NULL, 1, '', '', '', '') "
        "RETURNING student"},
    {"UpdateAttempts", "UPDATE attempts SET percent = 100, mark = 5"},
    {"UpdateAnswers", "UPDATE answers SET \"right\" = 1"},
    {"UpsertOverwrites",
        "INSERT INTO attempts SELECT 'y', '', '', 'X', '', 0, 0, NULL, NULL, 1, '', '', '', '' "
        "ON CONFLICT (id) DO UPDATE SET student = 'X'"},
    {"DeleteAttempts", "DELETE FROM attempts"},
    {"DeleteAnswers", "DELETE FROM answers"},
    {"Truncate", "TRUNCATE attempts CASCADE"},
    {"DropTable", "DROP TABLE attempts CASCADE"},
    {"AlterTable", "ALTER TABLE attempts ADD COLUMN x integer"},
    {"CreateTable", "CREATE TABLE attempts_copy (id text)"},
    {"CopyOut", "COPY attempts TO STDOUT"},
    {"ChangeVersion", "UPDATE journal_meta SET schema_version = 2"},
};

INSTANTIATE_TEST_SUITE_P(Statements, PcRoleForbiddenTest, testing::ValuesIn(kForbidden),
    [](const testing::TestParamInfo<Forbidden> &info) { return std::string(info.param.name); });

TEST_F(JournalRolesTest, TheTeacherRoleReadsAndChangesNothing)
{
    QString output;
    ASSERT_TRUE(runAs(
        kTeacherRole, QStringLiteral("SELECT student FROM attempts; SELECT count(*) FROM answers"), &output));
    EXPECT_EQ(output, QStringLiteral("Орлова\n1\n"));
    const QString before = attemptsAsSuperuser();
    EXPECT_FALSE(runAs(kTeacherRole, QStringLiteral("UPDATE attempts SET mark = 5")));
    EXPECT_FALSE(runAs(kTeacherRole, QStringLiteral("DELETE FROM answers")));
    EXPECT_FALSE(runAs(kTeacherRole, QStringLiteral("INSERT INTO journal_meta VALUES (7)")));
    EXPECT_EQ(attemptsAsSuperuser(), before);
}

// The administrator's file makes the tables the program makes: same columns, types and nullability.
TEST_F(JournalRolesTest, TheSetupFileMakesTheProgramsSchema)
{
    const QString own = SharedPostgres::freshDatabase();
    {
        JournalReader reader(server().uri(own));
        QString error;
        ASSERT_TRUE(CreateJournalSchema(reader.db(), &error)) << error.toStdString();
    }
    const QString columns
        = QStringLiteral("SELECT table_name, column_name, data_type, is_nullable, ordinal_position "
                         "FROM information_schema.columns WHERE table_schema = 'public' "
                         "ORDER BY table_name, ordinal_position; "
                         "SELECT conname, contype FROM pg_constraint "
                         "WHERE connamespace = 'public'::regnamespace ORDER BY conname");
    QString fromFile;
    QString fromProgram;
    ASSERT_TRUE(server().psql(columns, nullptr, &fromFile, s_database));
    ASSERT_TRUE(server().psql(columns, nullptr, &fromProgram, own));
    EXPECT_EQ(fromFile, fromProgram);
    EXPECT_TRUE(fromFile.contains(QStringLiteral("attempts|class|text|NO|5")));
    QString version;
    ASSERT_TRUE(server().psql(
        QStringLiteral("SELECT schema_version FROM journal_meta"), nullptr, &version, s_database));
    EXPECT_EQ(version, QString::number(kJournalSchemaVersion) + QLatin1Char('\n'));
}

} // namespace
