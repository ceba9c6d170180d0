// An attempt through each form the journal writes it in, and back: the spool's rows in a real SQLite file,
// the server's rows through submit_attempt and as a server of version 1 takes them, on the suite's real
// PostgreSQL, and a file in a real drop folder.

#include "journal/AttemptFields.h"
#include "JournalBackend.h"
#include "JournalReader.h"
#include "journal/DropFolder.h"
#include "journal/ServerRows.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>

namespace {

// A test of three question lines, two of them answered right: what every form carries, each field away
// from its default, so that a form that drops a field shows here.
JournalAttempt Full()
{
    JournalAttempt a;
    a.id = QStringLiteral("3f0c2a7e-5b1d-4c8e-9a6f-0d2b4e6a8c10");
    a.startedAt = QStringLiteral("2026-12-15T08:00:00.000Z");
    a.finishedAt = QStringLiteral("2026-12-15T08:05:30.250Z");
    a.student = QStringLiteral("О'Брайен \"Ёжик\"\\ Мария\tА");
    a.className = QStringLiteral("11А; --");
    a.questionCount = 3;
    a.correctCount = 2;
    a.percent = 66;
    a.mark = 3;
    a.finished = true;
    a.testSha256 = QString(64, QLatin1Char('e'));
    a.host = QStringLiteral("каб-12-пк3");
    a.osUser = QStringLiteral("ученик");
    a.programVersion = QStringLiteral("1.0.3");
    a.testQuestions = 3;
    a.answers = {{1, 1, 1, true}, {2, -1, 0, false}, {3, 2, 2, true}};
    return a;
}

// Broken off before the first question line: no score, no answers, empty texts where the PC had none.
JournalAttempt BrokenOff()
{
    JournalAttempt a = Full();
    a.id = QStringLiteral("a1b2c3d4-0000-4000-8000-00000000beef");
    a.student.clear();
    a.className = QString();
    a.osUser = QStringLiteral("");
    a.questionCount = 0;
    a.correctCount = 0;
    a.percent.reset();
    a.mark.reset();
    a.finished = false;
    a.testSha256.clear();
    a.testQuestions = 4;
    a.answers.clear();
    return a;
}

// A PC that could not count the whole file's question lines.
JournalAttempt LinesUnknown()
{
    JournalAttempt a = Full();
    a.id = QStringLiteral("0e1d2c3b-4a59-4687-9a5b-c4d3e2f10a99");
    a.testQuestions.reset();
    return a;
}

// What a form leaves of an attempt: a server of version 1 has no column for a later field.
JournalAttempt Keeping(JournalAttempt attempt, AttemptFields::Columns columns)
{
    if (columns == AttemptFields::Columns::Version1) {
        for (const auto &field : AttemptFields::Attempt()) {
            if (field.version > 1)
                std::visit([&](auto member) { attempt.*member = {}; }, field.member);
        }
    }
    return attempt;
}

// Each form writes the attempt and reads it back: *read gets what came back, and the form's own failure
// is a test failure.
using Form = std::function<void(const JournalAttempt &, std::optional<JournalAttempt> *read)>;

// A journal database on the suite's server set up with the given setup file.
QString ServerDatabase(const char *setupFile)
{
    const QString database = SharedPostgres::freshDatabase();
    QString error;
    EXPECT_TRUE(SharedPostgres::server().psqlFile(QString::fromUtf8(setupFile), &error, database))
        << error.toStdString();
    return database;
}

// A spool in a real SQLite file, with its tables as the program makes them.
class Spool {
public:
    Spool()
        : m_reader(m_file.uri())
    {
        QString error;
        EXPECT_TRUE(CreateJournalSchema(m_reader.db(), &error)
            && JournalRows::CreateSpoolState(m_reader.db(), &error))
            << m_reader.error().toStdString() << error.toStdString();
    }
    QSqlDatabase &db() { return m_reader.db(); }

private:
    BackendFixture m_file {Backend::Sqlite};
    JournalReader m_reader;
};

void ThroughSpool(const JournalAttempt &attempt, std::optional<JournalAttempt> *read)
{
    Spool spool;
    QString error;
    ASSERT_TRUE(JournalRows::Insert(spool.db(), attempt, &error)) << error.toStdString();
    *read = JournalRows::Read(spool.db(), attempt.id, &error);
}

// As the program keeps a running attempt: written at its start, then again for good at its end.
void ThroughSpoolReplaced(const JournalAttempt &attempt, std::optional<JournalAttempt> *read)
{
    Spool spool;
    QString error;
    JournalAttempt started = attempt;
    started.answers.clear();
    ASSERT_TRUE(JournalRows::Replace(spool.db(), started, QStringLiteral("run-1"), &error))
        << error.toStdString();
    ASSERT_TRUE(JournalRows::Replace(spool.db(), attempt, QString(), &error)) << error.toStdString();
    *read = JournalRows::Read(spool.db(), attempt.id, &error);
}

// The PC's role hands the attempt over, new to the server, and then once more.
void Submit(const QString &database, const JournalAttempt &attempt, ServerRows::Submitted repeated)
{
    JournalReader pc(SharedPostgres::server().uri(database, QStringLiteral("testmark_pc")));
    ASSERT_TRUE(pc.isOpen()) << pc.error().toStdString();
    QString error;
    ASSERT_EQ(ServerRows::Submit(pc.db(), attempt, &error), ServerRows::Submitted::Inserted)
        << error.toStdString();
    // What the same attempt delivered again is in this form.
    EXPECT_EQ(ServerRows::Submit(pc.db(), attempt, &error), repeated) << error.toStdString();
}

// The owner reads it as the teacher's tools do.
std::optional<JournalAttempt> ReadOnServer(const QString &database, const QString &id)
{
    JournalReader owner(SharedPostgres::server().uri(database));
    EXPECT_TRUE(owner.isOpen()) << owner.error().toStdString();
    QString error;
    return JournalRows::Read(owner.db(), id, &error);
}

void ThroughSubmit(const JournalAttempt &attempt, std::optional<JournalAttempt> *read)
{
    const QString database = ServerDatabase(TESTMARK_SETUP_SQL);
    ASSERT_NO_FATAL_FAILURE(Submit(database, attempt, ServerRows::Submitted::AlreadyThere));
    *read = ReadOnServer(database, attempt.id);
}

// A server still at version 1 takes the rows as that version did (a repeat cannot be compared there); the
// teacher reads them once the administrator has run the current setup file.
void ThroughVersion1(const JournalAttempt &attempt, std::optional<JournalAttempt> *read)
{
    const QString database = ServerDatabase(TESTMARK_SETUP_SQL_VERSION1);
    ASSERT_NO_FATAL_FAILURE(Submit(database, attempt, ServerRows::Submitted::Conflict));
    QString error;
    ASSERT_TRUE(SharedPostgres::server().psqlFile(QStringLiteral(TESTMARK_SETUP_SQL), &error, database))
        << error.toStdString();
    *read = ReadOnServer(database, attempt.id);
}

void ThroughDropFolder(const JournalAttempt &attempt, std::optional<JournalAttempt> *read)
{
    QTemporaryDir folder;
    QString error;
    ASSERT_TRUE(DropFolder::Put(folder.path(), attempt, &error)) << error.toStdString();
    const QStringList waiting = DropFolder::Waiting(folder.path());
    ASSERT_EQ(waiting.size(), 1);
    *read = DropFolder::Read(waiting.first(), &error);
}

struct FormCase {
    const char *name;
    Form form;
    AttemptFields::Columns columns;
};

struct AttemptCase {
    const char *name;
    JournalAttempt (*make)();
};

const FormCase Forms[] = {
    {"Spool", ThroughSpool, AttemptFields::Columns::Current},
    {"SpoolReplaced", ThroughSpoolReplaced, AttemptFields::Columns::Current},
    {"Submit", ThroughSubmit, AttemptFields::Columns::Current},
    {"ServerVersion1", ThroughVersion1, AttemptFields::Columns::Version1},
    {"DropFolder", ThroughDropFolder, AttemptFields::Columns::Current},
};

const AttemptCase Attempts[] = {
    {"Full", Full},
    {"BrokenOff", BrokenOff},
    {"LinesUnknown", LinesUnknown},
};

class AttemptFormsTest : public testing::TestWithParam<std::tuple<FormCase, AttemptCase>> { };

void PrintTo(const FormCase &c, std::ostream *os)
{
    *os << c.name;
}

void PrintTo(const AttemptCase &c, std::ostream *os)
{
    *os << c.name;
}

TEST_P(AttemptFormsTest, ComesBackAsItWent)
{
    const auto &[form, made] = GetParam();
    const JournalAttempt attempt = made.make();
    std::optional<JournalAttempt> read;
    form.form(attempt, &read);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(read, std::optional<JournalAttempt>(Keeping(attempt, form.columns)));
}

INSTANTIATE_TEST_SUITE_P(Forms, AttemptFormsTest,
    testing::Combine(testing::ValuesIn(Forms), testing::ValuesIn(Attempts)),
    [](const testing::TestParamInfo<AttemptFormsTest::ParamType> &info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// The round trip above proves a field only if the attempt it carries holds something in that field.
TEST(AttemptFields, TheFullAttemptFillsEveryField)
{
    const JournalAttempt full = Full();
    const JournalAttempt empty;
    for (const auto &field : AttemptFields::Attempt()) {
        const bool differs
            = std::visit([&](auto member) { return full.*member != empty.*member; }, field.member);
        EXPECT_TRUE(differs) << field.column;
    }
    for (const auto &field : AttemptFields::Answer()) {
        bool differs = false;
        for (const JournalAnswer &answer : full.answers)
            differs = differs
                || std::visit(
                    [&](auto member) { return answer.*member != JournalAnswer().*member; }, field.member);
        EXPECT_TRUE(differs) << field.column;
    }
}

// The drop file's bytes as the program has always written them, and a file of a program from before
// testQuestions, which a delivery service still reads.
TEST(AttemptFields, TheDropFileKeepsItsFormat)
{
    JournalAttempt a = BrokenOff();
    a.answers = {{1, 0, 1, false}};
    EXPECT_EQ(DropFolder::Encode(a).toStdString(),
        R"({"answers":[[1,0,1,false]],"class":"","correctCount":0,"finished":false,"finishedAt":)"
        R"("2026-12-15T08:05:30.250Z","host":"каб-12-пк3","id":"a1b2c3d4-0000-4000-8000-00000000beef",)"
        R"("mark":null,"osUser":"","percent":null,"programVersion":"1.0.3","questionCount":0,)"
        R"("startedAt":"2026-12-15T08:00:00.000Z","student":"","testQuestions":4,"testSha256":""})");

    const QByteArray older
        = R"({"id":"3f0c2a7e-5b1d-4c8e-9a6f-0d2b4e6a8c10","startedAt":"2026-12-15T08:00:00.000Z",)"
          R"("finishedAt":"2026-12-15T08:05:30.250Z","student":"Мария","class":"11А",)"
          R"("questionCount":2,"correctCount":1,"percent":50,"mark":2,"finished":true,)"
          R"("testSha256":"","host":"pc","osUser":"u","programVersion":"0.9",)"
          R"("answers":[[1,1,1,true],[2,0,1,false]]})";
    const std::optional<JournalAttempt> old = DropFolder::Decode(older);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->student, QStringLiteral("Мария"));
    EXPECT_EQ(old->percent, 50);
    EXPECT_FALSE(old->testQuestions);
    EXPECT_EQ(old->answers, (QList<JournalAnswer> {{1, 1, 1, true}, {2, 0, 1, false}}));
}

} // namespace
