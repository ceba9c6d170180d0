/*
 * Checks the figures counted for each question of a test: how many answered, how many were right,
 * how often each option was chosen and which wrong one stands out. FillJournal writes a small set
 * of attempts, and the tests read them back through a filter by test and class. The rule for the
 * outstanding wrong option is also tried on counts made by hand, without a journal. The rest
 * covers the counts of marks, the text of a share and the error given for an unreadable journal.
 */
#include "viewer/core/QuestionStats.h"

#include "JournalFixture.h"

namespace {

// Test aaaa has three questions: the correct options are 1, 0 and none. Four attempts of 7Б (the last broken
// off after two questions), one of 7А, and one at another test.
void FillJournal(TestJournal &journal)
{
    journal.CreateSchema();
    // A -1 here means that the question has no correct option; in a list of chosen options it
    // means that the student chose none. At question 3 the two match, so s1 and s3 are right
    // there.
    const std::vector<int> correct = {1, 0, -1};
    journal.Add({.startedAt = "2026-03-10T09:00:00Z",
        .student = "s1",
        .className = "7Б",
        .mark = 3,
        .chosen = {1, 2, -1},
        .correct = correct});
    journal.Add({.startedAt = "2026-03-10T09:01:00Z",
        .student = "s2",
        .className = "7Б",
        .mark = 2,
        .chosen = {0, 2, 0},
        .correct = correct});
    journal.Add({.startedAt = "2026-03-10T09:02:00Z",
        .student = "s3",
        .className = "7Б",
        .mark = 3,
        .chosen = {3, 1, -1},
        .correct = correct});
    // These two answers count in the figures of questions 1 and 2, though the attempt was broken
    // off. Question 3 therefore has one answer fewer than the others.
    journal.Add({.startedAt = "2026-03-10T09:03:00Z",
        .student = "s4",
        .className = "7Б",
        .mark = 5,
        .finished = 0,
        .chosen = {1, 0},
        .correct = {1, 0}});
    journal.Add({.startedAt = "2026-03-10T09:04:00Z",
        .student = "s5",
        .className = "7А",
        .mark = 5,
        .chosen = {2, 2, 1},
        .correct = correct});
    // Of the same class as most attempts above, so only the filter by test keeps it out of the
    // figures for 7Б.
    journal.Add({.startedAt = "2026-03-10T09:05:00Z",
        .student = "s6",
        .className = "7Б",
        .test = "bbbb",
        .mark = 4,
        .chosen = {0},
        .correct = {1}});
}

// What one question should give. The keys of the chosen map are options, with -1 for none chosen,
// and the values are how many students chose them.
struct Expected {
    int answered;
    int right;
    std::vector<int> mostChosenWrong;
    std::map<int, int> chosen;
};

struct StatsCase {
    const char *name;
    // Without a value the filter takes attempts of every class.
    std::optional<QString> className;
    std::vector<Expected> questions;
};

void PrintTo(const StatsCase &c, std::ostream *out)
{
    *out << c.name;
}

class QuestionStatsCase : public testing::TestWithParam<StatsCase> { };

TEST_P(QuestionStatsCase, CountsRightAnswersAndTheWrongOptionsChosen)
{
    TestJournal journal;
    FillJournal(journal);
    JournalFilter filter;
    filter.testSha256 = QStringLiteral("aaaa");
    filter.className = GetParam().className;
    QString error;
    const auto stats = QuestionStats::Load(journal.Database(), filter, journal.AttemptIds(), &error);
    ASSERT_TRUE(stats) << error.toStdString();
    // Must stop the test on a mismatch, since the loop uses the same index for both lists.
    ASSERT_EQ(stats->size(), GetParam().questions.size());
    for (std::size_t i = 0; i < stats->size(); ++i) {
        SCOPED_TRACE(i + 1);
        const QuestionStat &stat = (*stats)[i];
        const Expected &expected = GetParam().questions[i];
        EXPECT_EQ(stat.number, static_cast<int>(i) + 1);
        EXPECT_EQ(stat.answered, expected.answered);
        EXPECT_EQ(stat.right, expected.right);
        EXPECT_EQ(stat.mostChosenWrong, expected.mostChosenWrong);
        EXPECT_EQ(stat.chosen, expected.chosen);
    }
}

// In 7Б question 2 got the options 2, 2, 1 and 0 from s1 to s4: one right answer, and option 2
// stands out with two. Adding s5 of 7А raises option 2 to three. At question 3 it adds a single
// choice of option 1 beside the single choice of option 0, so the mark on option 0 disappears. A
// class with no attempts gives an empty list, not an error.
INSTANTIATE_TEST_SUITE_P(Cases, QuestionStatsCase,
    testing::Values(
        // Two wrong options chosen once each mark neither; a question without a correct option is answered
        // right by choosing none, and there every chosen option is a wrong one, while "none" never is.
        StatsCase {"OneClass", QStringLiteral("7Б"),
            {{4, 2, {}, {{0, 1}, {1, 2}, {3, 1}}}, {4, 1, {2}, {{0, 1}, {1, 1}, {2, 2}}},
                {3, 2, {0}, {{-1, 2}, {0, 1}}}}},
        StatsCase {"EveryClass", std::nullopt,
            {{5, 2, {}, {{0, 1}, {1, 2}, {2, 1}, {3, 1}}}, {5, 1, {2}, {{0, 1}, {1, 1}, {2, 3}}},
                {4, 2, {}, {{-1, 2}, {0, 1}, {1, 1}}}}},
        StatsCase {"NobodyOfTheClass", QStringLiteral("9А"), {}}),
    [](const testing::TestParamInfo<StatsCase> &info) { return std::string(info.param.name); });

TEST(QuestionStats, CountsTheMarksOfFinishedAttemptsOnly)
{
    TestJournal journal;
    FillJournal(journal);
    JournalFilter filter;
    filter.className = QStringLiteral("7Б");
    filter.testSha256 = QStringLiteral("aaaa");
    QString error;
    const auto marks = QuestionStats::LoadMarks(journal.Database(), filter, &error);
    ASSERT_TRUE(marks) << error.toStdString();
    // The counts run from mark 2 to mark 5: s2 has the 2, s1 and s3 have the 3s. The 4 of s6 is
    // missing because it was given at another test.
    EXPECT_EQ(marks->counts, (std::array<int, 4> {1, 2, 0, 0})); // s4's 5 was broken off
}

struct WrongCase {
    const char *name;
    int correct;
    std::map<int, int> chosen;
    std::vector<int> most;
};

void PrintTo(const WrongCase &c, std::ostream *out)
{
    *out << c.name;
}

class MostChosenWrong : public testing::TestWithParam<WrongCase> { };

TEST_P(MostChosenWrong, MarksACommonMistakeNotSlips)
{
    // Only the correct option and the counts are filled in, which is all these cases vary.
    QuestionStat stat;
    stat.correctOption = GetParam().correct;
    stat.chosen = GetParam().chosen;
    EXPECT_EQ(QuestionStats::MostChosenWrong(stat), GetParam().most);
}

// The correct option and -1 are set aside before the highest count is sought. In the first case
// option 0 has five but is correct, so option 1 with three is marked. A tie is marked in full from
// two choices each, while a tie at one choice each marks nothing. A wrong option that stands alone
// is marked even when chosen once.
INSTANTIATE_TEST_SUITE_P(Cases, MostChosenWrong,
    testing::Values(WrongCase {"OneAheadOfTheRest", 0, {{0, 5}, {1, 3}, {2, 1}}, {1}},
        WrongCase {"TieOfTwosMarksBoth", 0, {{0, 1}, {1, 2}, {2, 2}, {3, 1}}, {1, 2}},
        WrongCase {"TieOfOnesMarksNone", 1, {{0, 1}, {1, 4}, {2, 1}, {3, 1}}, {}},
        WrongCase {"OneWrongChosenOnce", 1, {{0, 1}, {1, 4}}, {0}},
        WrongCase {"OnlyTheCorrectOne", 1, {{1, 4}, {-1, 2}}, {}},
        WrongCase {"NoneChosenIsNoOption", 2, {{-1, 3}, {0, 1}}, {0}}),
    [](const testing::TestParamInfo<WrongCase> &info) { return std::string(info.param.name); });

TEST(QuestionStats, ShareIsWholePerCentRounded)
{
    // The share is a fraction of one: 0.666… becomes 66.6… per cent and rounds up to 67.
    EXPECT_EQ(QuestionStats::ShareText(2.0 / 3), QStringLiteral("67 %"));
    EXPECT_EQ(QuestionStats::ShareText(0), QStringLiteral("0 %"));
    EXPECT_EQ(QuestionStats::ShareText(1), QStringLiteral("100 %"));
}

TEST(QuestionStats, AJournalWithoutAnswersTableIsAReasonNotACrash)
{
    TestJournal journal;
    // The attempts table exists but holds only an id, so reading the answers has to fail. Load
    // then returns no value and puts the reason in error; only the opening of that text is
    // compared.
    journal.Exec("CREATE TABLE attempts (id TEXT)");
    QString error;
    EXPECT_FALSE(QuestionStats::Load(journal.Database(), {}, {}, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Не удалось прочитать журнал"))) << error.toStdString();
}

} // namespace
