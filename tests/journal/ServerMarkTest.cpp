// The school's server works out the per cent and the mark of each attempt itself: held here to the
// program's own rule, at each of its boundaries, on the suite's real PostgreSQL.

#include "JournalBackend.h"
#include "JournalReader.h"
#include "base/Exception.h"
#include "engine/Scoring.h"
#include "journal/ServerRows.h"

#include <ostream>

namespace {

struct MarkCase {
    const char *name;
    int questions; // question lines read
    int right; // answers that count
    int wrong;
};

void PrintTo(const MarkCase &c, std::ostream *os)
{
    *os << c.name << " (" << c.right << " right, " << c.wrong << " wrong of " << c.questions << ")";
}

// One journal database set up with the shipped file for the whole table; each row is an attempt of its own.
class ServerMarkTest : public testing::TestWithParam<MarkCase> {
protected:
    static void SetUpTestSuite()
    {
        s_database = SharedPostgres::freshDatabase();
        QString error;
        ASSERT_TRUE(SharedPostgres::server().psqlFile(QStringLiteral(TESTMARK_SETUP_SQL), &error, s_database))
            << error.toStdString();
    }
    static inline QString s_database;
};

// What the PC sends, judged by its answers (the server has no key of this test): the counts only, no claim
// of a per cent or a mark.
JournalAttempt Attempt(const MarkCase &c)
{
    JournalAttempt a;
    a.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    a.startedAt = QStringLiteral("2026-12-15T08:00:00.000Z");
    a.finishedAt = QStringLiteral("2026-12-15T08:10:00.000Z");
    a.student = QStringLiteral("Ученик");
    a.className = QStringLiteral("9В");
    a.questionCount = c.questions;
    a.correctCount = c.right;
    a.finished = true;
    a.host = QStringLiteral("pc-1");
    a.osUser = QStringLiteral("student");
    a.programVersion = QStringLiteral("1.0");
    a.testQuestions = c.questions;
    for (int i = 0; i < c.right + c.wrong; ++i)
        a.answers.append({i + 1, i < c.right ? 1 : 0, 1, i < c.right});
    return a;
}

TEST_P(ServerMarkTest, TheServersMarkIsTheProgramsMark)
{
    const MarkCase &c = GetParam();
    PostgresServer &server = SharedPostgres::server();
    const JournalAttempt attempt = Attempt(c);
    QString error;
    {
        JournalReader pc(server.uri(s_database, QStringLiteral("testmark_pc")));
        ASSERT_TRUE(pc.isOpen()) << pc.error().toStdString();
        ASSERT_EQ(ServerRows::Submit(pc.db(), attempt, &error), ServerRows::Submitted::Inserted)
            << error.toStdString();
    }
    JournalReader owner(server.uri(s_database));
    const std::optional<JournalAttempt> stored = JournalRows::Read(owner.db(), attempt.id, &error);
    ASSERT_TRUE(stored) << error.toStdString();

    std::optional<int> percent;
    std::optional<int> mark;
    try {
        percent = ComputePercent(c.right, c.questions);
        mark = GradeForPercent(*percent);
    } catch (const EDivByZero &) {
        // The program shows no result for a test without a question line.
    }
    EXPECT_EQ(stored->percent, percent);
    EXPECT_EQ(stored->mark, mark);
}

INSTANTIATE_TEST_SUITE_P(Boundaries, ServerMarkTest,
    testing::Values(MarkCase {"NoQuestionLine", 0, 1, 0}, MarkCase {"NoneRight", 3, 0, 3},
        MarkCase {"FiftyOne", 100, 51, 49}, MarkCase {"FiftyTwo", 100, 52, 48},
        MarkCase {"SeventyFour", 100, 74, 26}, MarkCase {"SeventyFive", 100, 75, 25},
        MarkCase {"NinetyOne", 100, 91, 9}, MarkCase {"NinetyTwo", 100, 92, 8},
        MarkCase {"TruncatedToNinetyOne", 12, 11, 1}, MarkCase {"TruncatedToNinetyTwo", 13, 12, 1},
        MarkCase {"Hundred", 5, 5, 0}, MarkCase {"AboveHundred", 2, 3, 0}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
