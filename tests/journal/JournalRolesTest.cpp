/*
 * Checks against a running PostgreSQL server what the PCs' role and the teachers' role may do in a
 * journal database, and how the server scores what a PC delivers. Each suite sets up a fresh
 * database, delivers one attempt as a PC and keeps the database's name in a static its tests
 * share. Statements go through psql where plain SQL must be refused, and through RoleSession and
 * ServerRows where the program's own calls are tested. Rows are read back as the teacher or with
 * no role named, because the PC role cannot read them.
 */
#include "HonestAttempt.h"
#include "JournalBackend.h"
#include "JournalReader.h"
#include "journal/AttemptRecorder.h"
#include "journal/Journal.h"
#include "journal/ServerRows.h"

#include <QSqlError>
#include <QSqlRecord>

#include <functional>

namespace ServerRows {
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Submitted; in the unnamed namespace below it would not be picked up.
void PrintTo(Submitted s, std::ostream *os)
{
    // The enumerator's value is the index, so the names must stand in the enum's order, and a new
    // enumerator needs its name here.
    const char *names[] = {"Inserted", "AlreadyThere", "Conflict", "Refused", "Failed"};
    *os << names[static_cast<int>(s)];
}
} // namespace ServerRows

namespace {

const QString PcRole = QStringLiteral("testmark_pc");
const QString TeacherRole = QStringLiteral("testmark_teacher");

using ServerRows::Submitted;

// A connection of one role (the class PCs' unless named), opened as the program opens it.
class RoleSession {
public:
    explicit RoleSession(const QString &database, const QString &role = PcRole)
        : m_reader(SharedPostgres::server().uri(database, role))
    {
        // A constructor cannot use ASSERT, which returns from the function. A failed connection is
        // therefore recorded here and the test runs on with a closed session.
        EXPECT_TRUE(m_reader.isOpen()) << m_reader.error().toStdString();
    }
    QSqlDatabase &db() { return m_reader.db(); }
    // Gives -1 when the query fails, which the caller must rule out before it puts the number into
    // a statement.
    int pid()
    {
        QSqlQuery query(QStringLiteral("SELECT pg_backend_pid()"), db());
        return query.next() ? query.value(0).toInt() : -1;
    }
    // Asks the server for a row, because the client's own open flag need not notice that the
    // server has ended the session. It also fails while a broken transaction is still open.
    bool alive()
    {
        QSqlQuery query(db());
        return query.exec(QStringLiteral("SELECT 1")) && query.next();
    }

private:
    JournalReader m_reader;
};

// What a PC may send through the function, and what the server makes of it. Each case changes an honest
// attempt at a test of three question lines (two of three answered right) the way a forger or a broken PC
// would. The key of the test "keyed" says the correct options are 1, 0 and 2.
const QString KeyedTest = QString(64, QLatin1Char('c'));
// No test stores a key under this hash, so attempts at it are judged by the answers they bring.
// Storing one would change the expected judged_by of the unkeyed cases.
const QString UnkeyedTest = QString(64, QLatin1Char('d'));

// The attempt's row and answers, read as the teacher would: question_count|correct_count|percent|mark|
// test_questions|judged_by|claims_differ|each answer as chosen:correct:right. Empty when it is not there.
QString Stored(const QString &database, const QString &id)
{
    // The PC role may not select from these tables, so reading back takes a session of the
    // teachers' role.
    RoleSession teacher(database, TeacherRole);
    QSqlQuery query(teacher.db());
    // The answers are joined in the order of their number, since without ORDER BY the server may
    // give them in any order and the comparison would be unsteady.
    query.prepare(QStringLiteral(
        "SELECT question_count, correct_count, percent, mark, test_questions, judged_by, claims_differ, "
        "(SELECT string_agg(chosen || ':' || correct || ':' || \"right\", ' ' ORDER BY number) "
        "FROM answers WHERE attempt_id = a.id) FROM attempts a WHERE id = ?"));
    query.addBindValue(id);
    // An SQL error is returned in place of the row, so the comparison that follows fails and shows
    // the reason instead of looking like a missing attempt.
    if (!query.exec())
        return query.lastError().text();
    if (!query.next())
        return {};
    QStringList fields;
    // NULL becomes an empty field and keeps its place. An attempt without questions reads
    // 0|0|||0|answers|0| with percent, mark and the joined answers all empty.
    for (int i = 0; i < query.record().count(); ++i)
        fields << (query.value(i).isNull() ? QString() : query.value(i).toString());
    return fields.join(QLatin1Char('|'));
}

// A journal database set up as the administrator does it, with the shipped file, holding one attempt
// delivered by a class PC through the PC role.
class JournalRolesTest : public testing::Test {
protected:
    // Runs once for each suite, and the suites that inherit it get a database of their own. Tests
    // within one suite share theirs, so they must not rely on it holding only this first attempt.
    static void SetUpTestSuite()
    {
        s_database = SharedPostgres::freshDatabase();
        QString error;
        // Twice: running the setup again changes nothing and fails nothing.
        ASSERT_TRUE(server().psqlFile(QStringLiteral(TESTMARK_SETUP_SQL), &error, s_database))
            << error.toStdString();
        ASSERT_TRUE(server().psqlFile(QStringLiteral(TESTMARK_SETUP_SQL), &error, s_database))
            << error.toStdString();

        // Declared before the journal and so destroyed after it: the folder must still be there
        // while the journal closes its spool file.
        QTemporaryDir spool;
        Journal journal(server().uri(s_database, PcRole), spool.path() + QStringLiteral("/spool.sqlite"));
        journal.Start();
        AttemptRecorder recorder(
            journal, {QStringLiteral("pc-3"), QStringLiteral("student"), QStringLiteral("1.0")});
        // One question, answered right, gives 1 of 1, 100 percent and mark 5. The tests below look
        // this attempt up by the student's name, so the name must not change here alone.
        recorder.Started(QStringLiteral("Орлова"), QStringLiteral("11А"), nullptr);
        recorder.Answered(0, 0, true, 1, 1);
        recorder.Ended({QStringLiteral("Орлова"), QStringLiteral("11А"), 1, 1, 100, 5});
        // The row must have reached the server before the first test looks for it, hence the wait
        // for the journal to become idle.
        ASSERT_TRUE(journal.WaitUntilIdle(30000));
    }
    static PostgresServer &server() { return SharedPostgres::server(); }
    // Runs the statement in a psql session of the role. On failure the server's reason is appended
    // to the output, if the caller gave one, so that a failed check can print it.
    static bool runAs(const QString &role, const QString &sql, QString *output = nullptr)
    {
        QString error;
        const bool ok = server().psql(sql, &error, output, s_database, role);
        if (!ok && output)
            *output += error;
        return ok;
    }
    // A snapshot to compare before and after a refused statement. Attempts are compared by their
    // values, while answers, tests and voids are compared by their number of rows.
    static QString attemptsAsSuperuser()
    {
        QString output;
        server().psql(
            QStringLiteral("SELECT student, \"class\", question_count, correct_count, percent, mark "
                           "FROM attempts ORDER BY id; SELECT count(*) FROM answers; "
                           "SELECT count(*) FROM tests; SELECT count(*) FROM voids"),
            nullptr, &output, s_database);
        return output;
    }

    // Static because SetUpTestSuite runs without a test object. Derived fixtures share this one
    // variable, and each suite's setup overwrites it with its own database.
    static inline QString s_database;
};

TEST_F(JournalRolesTest, ThePcRoleDeliversAttempts)
{
    QString output;
    ASSERT_TRUE(server().psql(
        QStringLiteral("SELECT student, \"class\", question_count, correct_count, percent, mark, judged_by, "
                       "claims_differ, received_at IS NOT NULL FROM attempts WHERE student = 'Орлова'"),
        nullptr, &output, s_database));
    // No key is stored for this test, so judged_by is answers. The program's claims agree with the
    // server's score, so claims_differ is 0, and the t says that the server filled in received_at.
    EXPECT_EQ(output.toStdString(), "Орлова|11А|1|1|100|5|answers|0|t\n");
}

// Everything a student with the PC role's login might try: none of it reads or changes a row, and the
// session gets nothing of the server's either.
struct Forbidden {
    const char *name;
    const char *sql;
};

void PrintTo(const Forbidden &f, std::ostream *os)
{
    *os << f.name;
}

// Takes WithParamInterface and not TestWithParam, because the latter derives from testing::Test as
// well and the fixture would then have that base twice.
class PcRoleForbiddenTest : public JournalRolesTest, public testing::WithParamInterface<Forbidden> { };

TEST_P(PcRoleForbiddenTest, Refused)
{
    // Taken before the statement, so that one which reports an error and still changes something
    // is caught too.
    const QString before = attemptsAsSuperuser();
    QString output;
    // The test asks only for a failure, whatever its cause. A statement added to the list has to
    // be valid SQL that would work with enough rights, or it shows nothing about the role.
    EXPECT_FALSE(runAs(PcRole, QString::fromUtf8(GetParam().sql), &output)) << output.toStdString();
    EXPECT_EQ(attemptsAsSuperuser(), before);
}

// INSERT appears with RETURNING and with ON CONFLICT because through these an insert can also read
// or update rows. PostgreSQL by default lets every role create temporary tables and large objects
// and query the statistics views, so those refusals depend on rights being withdrawn in this
// database. CREATE OR REPLACE repeats the function's whole parameter list, since with another list
// it would only add an overload.
const Forbidden ForbiddenStatements[] = {
    {"SelectAttempts", "SELECT * FROM attempts"},
    {"SelectOneColumn", "SELECT student FROM attempts"},
    {"CountAttempts", "SELECT count(*) FROM attempts"},
    {"SelectAnswers", "SELECT * FROM answers"},
    {"SelectVersionTable", "SELECT * FROM journal_meta"},
    {"SelectTestKeys", "SELECT * FROM tests"},
    {"InsertAttemptPastTheFunction",
        "INSERT INTO attempts VALUES ('x', '', '', '', '', 1, 1, 100, 99, 1, '', '', '', '')"},
    {"AddAnswersToAnotherAttempt",
        "INSERT INTO answers SELECT id, 100, 0, 0, 1 FROM attempts WHERE student = 'Орлова'"},
    {"AddAnswerByItsId", "INSERT INTO answers VALUES ('x', 2, 0, 0, 1)"},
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
    {"ChangeVersion", "UPDATE journal_meta SET schema_version = 3"},
    {"AddTestKey",
        "INSERT INTO tests (sha256, title, question_count, correct_options) "
        "VALUES (repeat('b', 64), 'x', 1, '0')"},
    {"VoidAnAttempt",
        "INSERT INTO voids (attempt_id, teacher, reason, void) "
        "SELECT id, 'x', 'x', 1 FROM attempts"},
    {"ReadClassLists", "SELECT * FROM rosters"},
    {"AddAClassList",
        "INSERT INTO rosters (class_key, \"class\", school_year, students, teacher) "
        "VALUES ('7а', '7А', 2026, 'x', 'x')"},
    {"ReadMatches", "SELECT * FROM roster_matches"},
    {"ReadJoinedVersions", "SELECT * FROM test_joins"},
    {"JoinVersions",
        "INSERT INTO test_joins (sha_a, sha_b, joined, teacher) VALUES ('aaaa', 'bbbb', 1, 'x')"},
    {"ReadKeptCounts", "SELECT * FROM attempt_counts"},
    {"ChangeKeptCounts", "UPDATE attempt_counts SET attempts = attempts + 1"},
    {"AddKeptCounts", "INSERT INTO attempt_counts VALUES ('x', 'x', 'x', 0, 1, 'x')"},
    {"CountThroughTheTrigger", "SELECT count_attempts()"},
    {"MatchANameByHand",
        "INSERT INTO roster_matches (class_key, school_year, typed_student, typed_class, listed, teacher) "
        "VALUES ('7а', 2026, 'x', 'x', 'x', 'x')"},
    {"ReplaceTheFunction",
        "CREATE OR REPLACE FUNCTION submit_attempt(text, text, text, text, text, integer, integer, integer, "
        "integer, integer, text, text, text, text, integer, integer[]) RETURNS text LANGUAGE sql "
        "AS 'SELECT ''inserted'''"},
    {"CreateAFunction",
        "CREATE FUNCTION journal_schema_version(integer) RETURNS integer LANGUAGE sql "
        "AS 'SELECT 2'"},
    {"TemporaryTable", "CREATE TEMPORARY TABLE notes (x text)"},
    {"LargeObject", "SELECT lo_create(0)"},
    {"LargeObjectFromBytes", "SELECT lo_from_bytea(0, 'x')"},
    {"OldStyleLargeObject", "SELECT lo_creat(-1)"},
    {"StatementsShownAgain", "SET track_activities = on"},
    {"CancelASession", "SELECT pg_cancel_backend(pg_backend_pid())"},
    {"EndASession", "SELECT pg_terminate_backend(pg_backend_pid())"},
    {"OtherPcsAddresses", "SELECT client_addr FROM pg_stat_activity"},
    {"ActivityThroughItsFunction", "SELECT client_addr FROM pg_stat_get_activity(NULL)"},
    {"AnAddressThroughItsFunction", "SELECT pg_stat_get_backend_client_addr(1)"},
    {"TableSizes", "SELECT relname, n_live_tup FROM pg_stat_user_tables"},
    {"DatabaseStatistics", "SELECT xact_commit FROM pg_stat_database"},
    {"Locks", "SELECT pid FROM pg_locks"},
};

INSTANTIATE_TEST_SUITE_P(Statements, PcRoleForbiddenTest, testing::ValuesIn(ForbiddenStatements),
    [](const testing::TestParamInfo<Forbidden> &info) { return std::string(info.param.name); });

// Qt's driver sends a prepared statement's values inside the text of its EXECUTE, and pg_stat_activity
// shows that text to every session of the same role. In the journal's database only superusers read the
// activity at all (the forbidden statements above), and the PC role's sessions report no statement even
// there, so no PC reads another's name or answer; the teachers' role, which reports its statements, shows
// that the values would otherwise be in plain sight.
TEST_F(JournalRolesTest, AnotherPcReadsNoValuesInTheServersActivity)
{
    // The random part keeps the search from matching text that another run or test left in the
    // server's activity.
    const QString secret = QStringLiteral("Тайнова-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The caller owns the session and the query because the activity view shows a session's last
    // statement only as long as the session is open. A failed ASSERT leaves just this lambda, not
    // the test.
    const auto sendAndKeep = [&](RoleSession &session, QSqlQuery &query, const QString &sql) {
        ASSERT_TRUE(query.prepare(sql)) << query.lastError().text().toStdString();
        query.addBindValue(secret);
        ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
        Q_UNUSED(session);
    };
    // Read with no role named, as the view is closed to the tested roles. Without a session of the
    // role string_agg gives NULL, which coalesce turns into an empty text.
    const auto activityOf = [](const QString &role) {
        QString seen;
        EXPECT_TRUE(server().psql(QStringLiteral("SELECT coalesce(string_agg(query, ' | '), '') "
                                                 "FROM pg_stat_activity WHERE usename = '%1'")
                                      .arg(role),
            nullptr, &seen, s_database));
        return seen;
    };

    RoleSession teacher(s_database, TeacherRole);
    QSqlQuery teacherQuery(teacher.db());
    sendAndKeep(teacher, teacherQuery, QStringLiteral("SELECT count(*) FROM attempts WHERE student = ?"));
    QString seen = activityOf(TeacherRole);
    // The control for the check below: it shows that a bound value can be found this way. Without
    // it, the PC's half would also pass if the lookup never found anything.
    EXPECT_TRUE(seen.contains(secret))
        << "a role that reports its statements shows the values: " << seen.toStdString();

    RoleSession pc(s_database);
    QSqlQuery pcQuery(pc.db());
    // The PC role can read no table, so the value rides in the condition of a function call it is
    // allowed. The cast is needed because PostgreSQL cannot tell the type of a bare parameter in
    // IS NOT NULL.
    sendAndKeep(pc, pcQuery, QStringLiteral("SELECT journal_schema_version() WHERE ?::text IS NOT NULL"));
    seen = activityOf(PcRole);
    EXPECT_FALSE(seen.contains(secret)) << seen.toStdString();
    // The function's name must be missing as well: the statement is not shown at all, rather than
    // shown without its value.
    EXPECT_FALSE(seen.contains(QStringLiteral("journal_schema_version"))) << seen.toStdString();
}

// By default a session may end or cancel any other session of its own role: one PC another's delivery.
TEST_F(JournalRolesTest, APcCannotEndOrCancelAnotherPcsSession)
{
    // Stays open for the whole test as the target, while each runAs below is a second session of
    // the same role.
    RoleSession other(s_database);
    const int pid = other.pid();
    ASSERT_GT(pid, 0);
    QString output;
    EXPECT_FALSE(runAs(PcRole, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid), &output))
        << output.toStdString();
    EXPECT_FALSE(runAs(PcRole, QStringLiteral("SELECT pg_cancel_backend(%1)").arg(pid), &output))
        << output.toStdString();
    // The refusals alone do not show that the signals had no effect, so the target must still
    // answer a query.
    EXPECT_TRUE(other.alive());
}

struct Submission {
    const char *name;
    // Chooses the hash the attempt is sent under, and with it whether the server has a key to
    // judge by.
    bool keyed;
    // Changes the honest attempt in place before it is sent; left empty, the attempt goes as it
    // is.
    std::function<void(JournalAttempt &)> forge;
    Submitted expected;
    const char *stored; // as Stored() gives it; empty when nothing may be stored
};

void PrintTo(const Submission &s, std::ostream *os)
{
    *os << s.name;
}

class SubmitTest : public JournalRolesTest, public testing::WithParamInterface<Submission> {
protected:
    // Hides the inherited function, and GoogleTest calls only this one, so the base's setup has to
    // be called first to create the database. The key must be there before any case runs, because
    // a keyed attempt is judged by it on arrival.
    static void SetUpTestSuite()
    {
        JournalRolesTest::SetUpTestSuite();
        RoleSession teacher(s_database, TeacherRole);
        QString error;
        ASSERT_TRUE(ServerRows::StoreTestKey(
            teacher.db(), {KeyedTest, QStringLiteral("Дроби"), 3, {1, 0, 2}}, &error))
            << error.toStdString();
    }
};

TEST_P(SubmitTest, TheServerJudgesWhatThePcSends)
{
    const Submission &s = GetParam();
    // All cases share one database, so each attempt needs an id of its own; a repeated one would
    // come back as a conflict or as already there.
    JournalAttempt attempt = Honest(s.keyed ? KeyedTest : UnkeyedTest);
    // Calling an empty std::function throws, and the honest cases have none.
    if (s.forge)
        s.forge(attempt);
    RoleSession pc(s_database);
    QString error;
    EXPECT_EQ(ServerRows::Submit(pc.db(), attempt, &error), s.expected) << error.toStdString();
    // Checked for refusals too: their expected text is empty, which proves that no part of the
    // attempt was left behind.
    EXPECT_EQ(Stored(s_database, attempt.id).toStdString(), s.stored);
    if (s.expected == Submitted::Refused) {
        EXPECT_TRUE(error.contains(QStringLiteral("попытка отклонена")) || !error.isEmpty())
            << error.toStdString();
    }
    // In PostgreSQL an error inside a transaction blocks further statements until a rollback, so
    // this would fail if a refusal left one open. A PC could then not send its next attempt on the
    // same connection.
    EXPECT_TRUE(pc.alive()) << "a refusal leaves the connection usable";
}

// The honest attempt has 2 of 3 right: 200 / 3 is cut to 66 percent, which gives mark 3. Its
// answers 1:1:1 0:0:1 1:2:0 read as chosen, correct and right, so the last one chose option 1
// where 2 was correct.
const Submission Submissions[] = {
    {"Honest", false, {}, Submitted::Inserted, "3|2|66|3|3|answers|0|1:1:1 0:0:1 1:2:0"},
    {"ForgedScore", false,
        [](JournalAttempt &a) {
            // The answers still hold two right ones, so 2, 66 and 3 are stored whatever is claimed
            // here, and claims_differ becomes 1.
            a.correctCount = 3;
            a.percent = 100;
            a.mark = 5;
        },
        Submitted::Inserted, "3|2|66|3|3|answers|1|1:1:1 0:0:1 1:2:0"},
    {"MarkNinetyNine", false, [](JournalAttempt &a) { a.mark = 99; }, Submitted::Inserted,
        "3|2|66|3|3|answers|1|1:1:1 0:0:1 1:2:0"},
    {"WrongAnswerClaimedRight", false, [](JournalAttempt &a) { a.answers[2].right = true; },
        Submitted::Inserted, "3|2|66|3|3|answers|1|1:1:1 0:0:1 1:2:0"},
    {"NoQuestionNoPercentNoMark", false,
        [](JournalAttempt &a) {
            // With no questions there is nothing to divide by: percent and mark stay NULL on both
            // sides, which counts as agreement.
            a.questionCount = a.correctCount = 0;
            a.testQuestions = 0;
            a.percent = a.mark = std::nullopt;
            a.answers.clear();
        },
        Submitted::Inserted, "0|0|||0|answers|0|"},
    // Blocks without a question line: more right answers than questions, which the program too counts.
    {"MoreRightThanQuestionLines", false,
        [](JournalAttempt &a) {
            // Two right answers to one question make 2 * 100 / 1 = 200 percent, which is stored
            // uncapped. The -1 in chosen and correct is accepted here, whereas -2 is refused
            // below.
            a.questionCount = 1;
            a.testQuestions = 1;
            a.answers = {{1, 0, 0, true}, {2, -1, -1, true}};
            a.correctCount = 2;
            a.percent = 200;
            a.mark = 5;
        },
        Submitted::Inserted, "1|2|200|5|1|answers|0|0:0:1 -1:-1:1"},
    {"BrokenOffHalfWay", false,
        [](JournalAttempt &a) {
            // An unfinished attempt is scored on the questions reached: 2 of 2 is 100 percent and
            // mark 5, while test_questions stays 3.
            a.finished = false;
            a.questionCount = 2;
            a.answers.removeLast();
            a.percent = 100;
            a.mark = 5;
        },
        Submitted::Inserted, "2|2|100|5|3|answers|0|1:1:1 0:0:1"},
    // Broken off before its program could score it: the server scores it, and a claim left out is no claim.
    {"BrokenOffUnscored", false,
        [](JournalAttempt &a) {
            // Only percent and mark are left out, and the stored row is the same as in the case
            // above, with claims_differ still 0.
            a.finished = false;
            a.questionCount = 2;
            a.answers.removeLast();
            a.percent = a.mark = std::nullopt;
        },
        Submitted::Inserted, "2|2|100|5|3|answers|0|1:1:1 0:0:1"},
    {"NegativeQuestionCount", false, [](JournalAttempt &a) { a.questionCount = -3; }, Submitted::Refused, ""},
    {"FewerQuestionsThanTheTestHas", false, [](JournalAttempt &a) { a.questionCount = 1; },
        Submitted::Refused, ""},
    {"MoreQuestionsReadThanTheTestHas", false,
        [](JournalAttempt &a) {
            // Unfinished on purpose: such an attempt may have fewer questions than the test, as
            // above, but 4 of a test of 3 is still refused.
            a.finished = false;
            a.questionCount = 4;
        },
        Submitted::Refused, ""},
    {"ChosenOutOfRange", false, [](JournalAttempt &a) { a.answers[0].chosen = -2; }, Submitted::Refused, ""},
    {"CorrectOutOfRange", false, [](JournalAttempt &a) { a.answers[1].correct = 100000; }, Submitted::Refused,
        ""},
    {"AnswersNotNumberedInOrder", false, [](JournalAttempt &a) { a.answers[1].number = 3; },
        Submitted::Refused, ""},
    {"AnswersNumberedFromZero", false,
        [](JournalAttempt &a) {
            // Lowers each number by one, so the answers still follow one another and only the
            // start is wrong: numbering has to begin at 1.
            for (JournalAnswer &answer : a.answers)
                --answer.number;
        },
        Submitted::Refused, ""},
    {"IdNotAUuid", false, [](JournalAttempt &a) { a.id = QStringLiteral("1; DROP TABLE attempts"); },
        Submitted::Refused, ""},
    {"TimeNotIso8601", false, [](JournalAttempt &a) { a.startedAt = QStringLiteral("вчера"); },
        Submitted::Refused, ""},
    {"DayThatDoesNotExist", false,
        [](JournalAttempt &a) { a.finishedAt = QStringLiteral("2026-02-30T08:00:00Z"); }, Submitted::Refused,
        ""},
    {"NameLongerThanTheEditBoxHolds", false,
        [](JournalAttempt &a) { a.student = QString(32768, QLatin1Char('x')); }, Submitted::Refused, ""},
    {"ZeroCharacterInTheName", false,
        [](JournalAttempt &a) { a.student = QStringLiteral("Ан") + QChar(0) + QStringLiteral("на"); },
        Submitted::Refused, ""},
    {"TestHashNotHex", false, [](JournalAttempt &a) { a.testSha256 = QStringLiteral("xyz"); },
        Submitted::Refused, ""},
    // With the test's key the answers are judged by it: a forger must give the right answers.
    {"KeyedHonest", true, {}, Submitted::Inserted, "3|2|66|3|3|key|0|1:1:1 0:0:1 1:2:0"},
    {"KeyedForgedAllRight", true,
        [](JournalAttempt &a) {
            // Every answer names its own choice as the correct one. The key says 1, 0, 2 and the
            // choices are 0, 2, 1, so none matches: 0 of 3, 0 percent, mark 2. The stored correct
            // options come from the key, not from the PC.
            a.answers = {{1, 0, 0, true}, {2, 2, 2, true}, {3, 1, 1, true}};
            a.correctCount = 3;
            a.percent = 100;
            a.mark = 5;
        },
        Submitted::Inserted, "3|0|0|2|3|key|1|0:1:0 2:0:0 1:2:0"},
    {"KeyedFinishedCountsEveryQuestionOfTheTest", true,
        [](JournalAttempt &a) {
            // Claims a test of one question to get 1 of 1. The key knows three, so the count
            // becomes 3 and the score 2 of 3, or 66 percent.
            a.questionCount = 1;
            a.testQuestions = 1;
            a.correctCount = 1;
            a.percent = 100;
            a.mark = 5;
        },
        Submitted::Inserted, "3|2|66|3|3|key|1|1:1:1 0:0:1 1:2:0"},
    {"KeyedFinishedWithoutAnsweringEveryQuestion", true, [](JournalAttempt &a) { a.answers.removeLast(); },
        Submitted::Refused, ""},
    {"KeyedMoreAnswersThanQuestions", true,
        [](JournalAttempt &a) {
            // The key has three options, so there is nothing a fourth answer could be judged
            // against.
            a.answers.append({4, 0, 0, true});
        },
        Submitted::Refused, ""},
    {"KeyedBrokenOffReadsMoreThanTheTestHas", true,
        [](JournalAttempt &a) {
            // Both counts say 4 and so agree with each other; only the key's count of 3 can show
            // that they are wrong.
            a.finished = false;
            a.questionCount = 4;
            a.testQuestions = 4;
        },
        Submitted::Refused, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, SubmitTest, testing::ValuesIn(Submissions),
    [](const testing::TestParamInfo<Submission> &info) { return std::string(info.param.name); });

// Another student's copy of a pending attempt, sent first with a worse result under the victim's id: the
// victim's own delivery is a conflict, not "delivered", and nothing of either is mixed.
TEST_F(JournalRolesTest, AnIdAlreadyThereWithOtherContentIsAConflict)
{
    JournalAttempt victim = Honest(UnkeyedTest);
    // A copy, so both carry the same id. Its claimed score is also copied, and is then no longer
    // true of the answers set below.
    JournalAttempt forged = victim;
    forged.answers = {{1, 0, 1, false}, {2, 1, 0, false}, {3, 0, 2, false}};
    RoleSession pc(s_database);
    QString error;
    ASSERT_EQ(ServerRows::Submit(pc.db(), forged, &error), Submitted::Inserted) << error.toStdString();
    const std::string before = Stored(s_database, forged.id).toStdString();
    // None of the three answers is right, hence 0 of 3 and mark 2. The copied claims still speak
    // of the better result, so claims_differ is 1.
    ASSERT_EQ(before, "3|0|0|2|3|answers|1|0:1:0 1:0:0 0:2:0");

    EXPECT_EQ(ServerRows::Submit(pc.db(), victim, &error), Submitted::Conflict);
    EXPECT_FALSE(error.isEmpty());
    // Its first three answers equal the stored ones, so this is a conflict only if the server
    // compares the number of answers as well.
    JournalAttempt moreAnswers = forged;
    moreAnswers.answers.append({4, 1, 1, true});
    EXPECT_EQ(ServerRows::Submit(pc.db(), moreAnswers, &error), Submitted::Conflict);
    // A PC that never got the reply can send the same attempt again: the server recognises it and
    // adds no second row.
    EXPECT_EQ(ServerRows::Submit(pc.db(), forged, &error), Submitted::AlreadyThere) << "a repeat of the same";
    EXPECT_EQ(Stored(s_database, forged.id).toStdString(), before);
}

TEST_F(JournalRolesTest, TheTeacherRoleReadsAddsKeysRulingsAndListsAndChangesNothing)
{
    QString output;
    ASSERT_TRUE(runAs(TeacherRole,
        QStringLiteral("SELECT student FROM attempts WHERE student = 'Орлова'; "
                       "SELECT count(*) > 0 FROM answers; SELECT journal_schema_version()"),
        &output))
        << output.toStdString();
    // psql prints one line for each SELECT: the student, t for answers being readable, and 2 for
    // the schema version. The last line changes when the version is raised.
    EXPECT_EQ(output.toStdString(), "Орлова\nt\n2\n");

    RoleSession teacher(s_database, TeacherRole);
    QString error;
    const TestKey key {QString(64, QLatin1Char('e')), QStringLiteral("Степени"), 2, {0, -1}};
    ASSERT_TRUE(ServerRows::StoreTestKey(teacher.db(), key, &error)) << error.toStdString();
    TestKey other = key;
    // Same hash, other options. The call reports success although nothing is replaced; that the
    // first key survived is seen below, where correct_options still reads 0,-1.
    other.correctOptions = {1, 1};
    EXPECT_TRUE(ServerRows::StoreTestKey(teacher.db(), other, &error)) << "a key already there is kept";
    TestKey malformed = key;
    // One character where 64 are needed, so this must be an error and not pass as a key already
    // there.
    malformed.sha256 = QStringLiteral("E");
    EXPECT_FALSE(ServerRows::StoreTestKey(teacher.db(), malformed, &error));
    QString rulings;
    // The ruling is inserted without made_at, and the t in the result shows that the server set
    // the time itself.
    ASSERT_TRUE(runAs(TeacherRole,
        QStringLiteral("SELECT correct_options FROM tests WHERE sha256 = repeat('e', 64); "
                       "INSERT INTO voids (attempt_id, teacher, reason, void) "
                       "SELECT id, 'Иванова', 'списывала', 1 FROM attempts WHERE student = 'Орлова'; "
                       "SELECT void, made_at IS NOT NULL FROM voids"),
        &rulings))
        << rulings.toStdString();
    EXPECT_EQ(rulings.toStdString(), "0,-1\n1|t\n");
    QString lists;
    ASSERT_TRUE(runAs(TeacherRole,
        QStringLiteral(
            "INSERT INTO rosters (class_key, \"class\", school_year, students, teacher) "
            "VALUES ('7а', '7А', 2026, 'Орлова Анна', 'Иванова'); "
            "INSERT INTO roster_matches (class_key, school_year, typed_student, typed_class, listed, "
            "teacher) VALUES ('7а', 2026, 'Орлова', 'Класс', 'Орлова Анна', 'Иванова'); "
            "SELECT students, made_at IS NOT NULL FROM rosters; SELECT listed FROM roster_matches"),
        &lists))
        << lists.toStdString();
    EXPECT_EQ(lists.toStdString(), "Орлова Анна|t\nОрлова Анна\n");
    QString joins;
    ASSERT_TRUE(runAs(TeacherRole,
        QStringLiteral("INSERT INTO test_joins (sha_a, sha_b, joined, teacher) VALUES ('aaaa', 'bbbb', 1, "
                       "'Иванова'); SELECT sha_a, sha_b, joined, made_at IS NOT NULL FROM test_joins"),
        &joins))
        << joins.toStdString();
    EXPECT_EQ(joins.toStdString(), "aaaa|bbbb|1|t\n");

    // Taken only now, because the key and the ruling added above change the counts in the
    // snapshot.
    const QString before = attemptsAsSuperuser();
    // The two inserts with their own id or made_at fail although the same tables took rows above:
    // the role may not fill in these columns, so it cannot backdate a ruling. The call to
    // submit_attempt passes 16 NULLs to match its parameters; with another number PostgreSQL would
    // not find the function at all.
    for (const char *sql :
        {"UPDATE attempts SET mark = 5", "DELETE FROM answers", "INSERT INTO journal_meta VALUES (7)",
            "UPDATE tests SET correct_options = '1,1'", "DELETE FROM tests", "UPDATE voids SET void = 0",
            "DELETE FROM voids", "UPDATE rosters SET students = ''", "DELETE FROM rosters",
            "DELETE FROM roster_matches", "UPDATE test_joins SET joined = 0", "DELETE FROM test_joins",
            "INSERT INTO rosters (id, class_key, \"class\", school_year, students, teacher) "
            "VALUES (999, 'x', 'x', 2026, 'x', 'x')",
            "INSERT INTO voids (attempt_id, made_at, teacher, reason, void) "
            "SELECT id, '2000-01-01T00:00:00Z', 'x', 'x', 0 FROM attempts",
            "SELECT submit_attempt(NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
            "NULL, "
            "NULL, NULL, NULL)"})
        EXPECT_FALSE(runAs(TeacherRole, QString::fromUtf8(sql))) << sql;
    EXPECT_EQ(attemptsAsSuperuser(), before);
}

// A PC delivers an attempt before any teacher stored the test's key, claiming its wrong answer right; the
// teacher's role storing the key judges it again on the server, beside the row, which stays as it came.
// The verdict is the server's alone: no role writes it, and the PCs cannot read it.
TEST_F(JournalRolesTest, AKeyStoredLaterJudgesTheTestsEarlierAttempts)
{
    // A database of its own, so that the only attempt and the only key in it are those of this
    // test and the join below gives exactly one row.
    const QString database = SharedPostgres::freshDatabase();
    QString error;
    ASSERT_TRUE(server().psqlFile(QStringLiteral(TESTMARK_SETUP_SQL), &error, database))
        << error.toStdString();
    // Does what runAs does, which always uses the suite's database and so cannot reach this one.
    const auto run = [&](const QString &role, const char *sql, QString *output = nullptr) {
        QString reason;
        const bool ok = server().psql(QString::fromUtf8(sql), &reason, output, database, role);
        if (!ok && output)
            *output += reason;
        return ok;
    };
    QString output;
    // The inner array is one answer: number 1, chosen 0, correct 0, right 1. The PC thus names its
    // own choice as correct and claims 1 of 1, 100 percent and mark 5.
    ASSERT_TRUE(run(PcRole,
        "SELECT submit_attempt('6f1c0a2e-1111-4a4a-8b8b-000000000001', '2026-03-10T09:00:00Z', "
        "'2026-03-10T09:05:00Z', 'Орлова', '11А', 1, 1, 100, 5, 1, repeat('f', 64), 'pc-3', 'student', "
        "'1.0', 1, "
        "ARRAY[[1, 0, 0, 1]])",
        &output))
        << output.toStdString();
    // The key says option 1 is correct. This insert is all the teacher does; the verdict has to
    // appear by itself.
    ASSERT_TRUE(run(TeacherRole,
        "INSERT INTO tests (sha256, title, question_count, correct_options) VALUES (repeat('f', 64), 'Т', 1, "
        "'1')",
        &output))
        << output.toStdString();
    output.clear();
    ASSERT_TRUE(run(TeacherRole,
        "SELECT v.question_count, v.correct_count, v.percent, v.mark, v.differs, a.mark, a.judged_by "
        "FROM verdicts v JOIN attempts a ON a.id = v.attempt_id",
        &output))
        << output.toStdString();
    // The choice 0 does not match the key's 1, so the verdict is 0 of 1, 0 percent, mark 2 and
    // differs 1. The attempt's own row keeps mark 5 and judged_by answers.
    EXPECT_EQ(output.toStdString(), "1|0|0|2|1|5|answers\n");
    for (const char *sql : {"INSERT INTO verdicts (attempt_id, question_count, correct_count, differs) "
                            "SELECT id, 1, 1, 0 FROM attempts",
             "UPDATE verdicts SET mark = 5", "DELETE FROM verdicts"})
        EXPECT_FALSE(run(TeacherRole, sql)) << sql;
    EXPECT_FALSE(run(PcRole, "SELECT mark FROM verdicts"));
}

// Whatever the PCs deliver, the teachers read how many attempts each student has at each test without a
// pass over the journal, and the count is that of the attempts.
TEST_F(JournalRolesTest, TheTeachersReadTheAttemptsCountedAsTheyArrive)
{
    QString output;
    // Other tests of the suite may have delivered attempts by now, in any order. The total is
    // therefore compared with the attempts table and not with a fixed number.
    ASSERT_TRUE(runAs(TeacherRole,
        QStringLiteral("SELECT attempts FROM attempt_counts WHERE student = 'Орлова' AND \"class\" = '11А'; "
                       "SELECT (SELECT sum(attempts) FROM attempt_counts) = (SELECT count(*) FROM attempts)"),
        &output))
        << output.toStdString();
    EXPECT_EQ(output.toStdString(), "1\nt\n");
    // Only the owner's trigger writes them.
    for (const char *sql : {"UPDATE attempt_counts SET attempts = 0", "DELETE FROM attempt_counts",
             "INSERT INTO attempt_counts VALUES ('x', 'x', 'x', 0, 1, 'x')"})
        EXPECT_FALSE(runAs(TeacherRole, QString::fromUtf8(sql))) << sql;
}

// The administrator's file makes the tables and functions the program makes: same columns, types,
// nullability, constraints and functions.
TEST_F(JournalRolesTest, TheSetupFileMakesTheProgramsSchema)
{
    const QString own = SharedPostgres::freshDatabase();
    {
        // The reader lives in a block of its own, so its connection is closed before psql looks at
        // the schema.
        JournalReader reader(server().uri(own));
        QString error;
        ASSERT_TRUE(CreateJournalSchema(reader.db(), &error)) << error.toStdString();
    }
    // Each part is sorted so that the two outputs can be compared as plain text. The position of
    // the columns counts, because inserts without a column list depend on it. Function bodies are
    // compared by md5 of their source, so even a difference in spacing between the setup file and
    // the program fails the test.
    const QString columns
        = QStringLiteral("SELECT table_name, column_name, data_type, is_nullable, ordinal_position "
                         "FROM information_schema.columns WHERE table_schema = 'public' "
                         "ORDER BY table_name, ordinal_position; "
                         "SELECT conname, contype FROM pg_constraint "
                         "WHERE connamespace = 'public'::regnamespace ORDER BY conname; "
                         "SELECT proname, prosecdef, proconfig, md5(prosrc) FROM pg_proc "
                         "WHERE pronamespace = 'public'::regnamespace ORDER BY proname");
    QString fromFile;
    QString fromProgram;
    ASSERT_TRUE(server().psql(columns, nullptr, &fromFile, s_database));
    ASSERT_TRUE(server().psql(columns, nullptr, &fromProgram, own));
    EXPECT_EQ(fromFile, fromProgram);
    // Two empty results would be equal too; these lines make sure that the query found the real
    // tables and functions.
    EXPECT_TRUE(fromFile.contains(QStringLiteral("attempts|class|text|NO|5")));
    // The t is prosecdef: the function runs with its owner's rights, which is how a role without
    // rights on the tables can deliver. Such a function needs a fixed search_path, or the caller's
    // would decide which tables its names mean; pg_temp comes last so that temporary tables do not
    // hide the real ones. The lock_timeout ends a wait for a lock with an error after five
    // seconds.
    EXPECT_TRUE(fromFile.contains(
        QStringLiteral("submit_attempt|t|{\"search_path=pg_catalog, public, pg_temp\",lock_timeout=5s}")))
        << fromFile.toStdString();
    QString version;
    ASSERT_TRUE(server().psql(
        QStringLiteral("SELECT schema_version FROM journal_meta"), nullptr, &version, s_database));
    // The version in the setup file has to be raised together with the program's constant. The
    // line break is the one psql puts after the row.
    EXPECT_EQ(version, QString::number(CurrentJournalVersion) + QLatin1Char('\n'));
}

} // namespace
