/*
 * Checks how QuestionPower sorts a test's questions into fine ones, weak ones and ones whose key
 * needs checking, and the Russian line it gives for those that do not work. The planted table of
 * right and wrong answers goes through AsAnswers into QuestionPower::Of in the plain tests. The
 * journal tests store the same table in a database and read it back with Load, so both ways must
 * reach the same verdicts. The printed report must carry the same lines.
 */
#include "viewer/core/QuestionPower.h"

#include "PlantedQuestions.h"
#include "viewer/core/JournalReport.h"

#include <string>

namespace {

using Verdict = QuestionPower::Verdict;

// Turns one row of flags per student into answers keyed by question number. Numbers start at 1
// while positions start at 0, so the row {true, false} becomes question 1 right and question 2
// wrong.
std::vector<QuestionPower::Answers> AsAnswers(const std::vector<std::vector<bool>> &rows)
{
    std::vector<QuestionPower::Answers> attempts;
    for (const auto &row : rows) {
        QuestionPower::Answers answers;
        for (std::size_t i = 0; i < row.size(); ++i)
            answers[static_cast<int>(i) + 1] = row[i];
        attempts.push_back(answers);
    }
    return attempts;
}

struct PowerCase {
    const char *name;
    int question;
    Verdict verdict;
    const char *line; // empty for a question that works
};

void PrintTo(const PowerCase &c, std::ostream *out)
{
    *out << c.name;
}

class QuestionPowerCase : public testing::TestWithParam<PowerCase> { };

TEST_P(QuestionPowerCase, FlagsWhatDoesNotGoWithTheRestOfTheTest)
{
    const std::vector<QuestionPower> powers = QuestionPower::Of(AsAnswers(PlantedQuestions()));
    ASSERT_EQ(powers.size(), 8u);
    // The question's number is one more than its place in the result: question 8 is read from
    // index 7.
    const QuestionPower &power = powers.at(static_cast<std::size_t>(GetParam().question - 1));
    EXPECT_EQ(power.number, GetParam().question);
    EXPECT_EQ(power.students, 12);
    // The correlation is printed when the verdict differs, to show which figure led to it.
    EXPECT_EQ(power.verdict, GetParam().verdict) << power.correlation;
    EXPECT_EQ(power.Line().toStdString(), std::string(GetParam().line));
}

INSTANTIATE_TEST_SUITE_P(Planted, QuestionPowerCase,
    testing::Values(PowerCase {"GoodQuestion", 3, Verdict::Fine, ""},
        PowerCase {"EverybodyRight", 7, Verdict::Weak,
            "Вопрос 7: все ответили верно — сильных от слабых он не отличает."},
        PowerCase {"ReversedKey", 8, Verdict::CheckKey,
            "Вопрос 8: слабые ответили лучше сильных (верно 67 % слабых и 0 % сильных) — проверьте ключ."}),
    [](const testing::TestParamInfo<PowerCase> &info) { return std::string(info.param.name); });

TEST(QuestionPower, AQuestionRightByChanceIsWeak)
{
    // Right for every other student, strong or weak alike.
    auto rows = PlantedQuestions();
    // Index 2 is question 3, which is Fine in the planted table, so this change alone must turn it
    // Weak. The rows are a local copy, and the other questions keep their planted answers.
    for (std::size_t student = 0; student < rows.size(); ++student)
        rows[student][2] = student % 2 == 0;
    const auto powers = QuestionPower::Of(AsAnswers(rows));
    ASSERT_EQ(powers.size(), 8u);
    EXPECT_EQ(powers[2].verdict, Verdict::Weak) << powers[2].correlation;
    EXPECT_TRUE(powers[2].Line().startsWith(QStringLiteral("Вопрос 3 не отличает сильных от слабых")));
}

TEST(QuestionPower, FewerThanTenStudentsAreNotJudged)
{
    auto rows = PlantedQuestions();
    // One student below the limit: the result is then an empty list, not a list of eight questions
    // without a verdict.
    rows.resize(QuestionPower::FewestStudents - 1);
    EXPECT_TRUE(QuestionPower::Of(AsAnswers(rows)).empty());
    EXPECT_TRUE(QuestionPower::Lines({}).isEmpty());
}

TEST(QuestionPower, LinesNameOnlyTheQuestionsThatDoNotWork)
{
    const QStringList lines = QuestionPower::Lines(QuestionPower::Of(AsAnswers(PlantedQuestions())));
    // Lines come in the order of the questions, with nothing for a working one such as question 3.
    // The first of the three belongs to a question that is not checked by number here.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Вопрос 7:")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Вопрос 8:")));
}

// The same class in a journal of either kind, with a retake: the figures' basis picks one attempt per
// student, and a broken-off attempt counts for nothing.
class QuestionPowerJournal : public testing::TestWithParam<Backend> { };

TEST_P(QuestionPowerJournal, ReadsOneAttemptPerStudentOfTheTest)
{
    TestJournal journal(GetParam());
    journal.CreateSchema();
    AddPlantedQuestions(journal);
    // Option 0 is the correct one in all eight questions, so eight zeros chosen below make a
    // faultless attempt.
    const std::vector<int> correct(8, 0);
    // A student's earlier attempt with every answer right, and a broken-off one of another student: the last
    // finished attempt counts.
    journal.Add({.startedAt = QStringLiteral("2026-03-10T08:00:00Z"),
        .student = QStringLiteral("ученик 11"),
        .className = QStringLiteral("7А"),
        .questionCount = 8,
        .mark = 5,
        .chosen = std::vector<int>(8, 0),
        .correct = correct});
    journal.Add({.startedAt = QStringLiteral("2026-03-10T10:00:00Z"),
        .student = QStringLiteral("ученик 0"),
        .className = QStringLiteral("7А"),
        .questionCount = 2,
        .finished = 0,
        .chosen = {1, 1},
        .correct = {0, 0}});
    JournalFilter filter;
    filter.testSha256 = QStringLiteral("aaaa");
    QString error;
    const auto powers = QuestionPower::Load(journal.Database(), filter, ClassFigures::Basis::Last, &error);
    ASSERT_TRUE(powers) << error.toStdString();
    ASSERT_EQ(powers->size(), 8u);
    // Still twelve: the additional attempts belong to students already in the table, and neither
    // may count as one more student.
    EXPECT_EQ((*powers)[0].students, 12);
    EXPECT_EQ((*powers)[6].verdict, Verdict::Weak);
    EXPECT_EQ((*powers)[7].verdict, Verdict::CheckKey);
    EXPECT_EQ((*powers)[2].verdict, Verdict::Fine);

    // The printout says the same under its questions.
    const auto report
        = JournalReport::Build(journal.Database(), filter, ClassFigures::Basis::Last, {}, nullptr, &error);
    ASSERT_TRUE(report) << error.toStdString();
    EXPECT_EQ(report->powerLines, QuestionPower::Lines(*powers));
    // The size is checked too, because two empty lists would also compare equal.
    EXPECT_EQ(report->powerLines.size(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Backends, QuestionPowerJournal, testing::Values(Backend::Sqlite, Backend::Postgresql), BackendName);

} // namespace
