/*
 * Checks the arithmetic that turns counts of correct answers into a percentage, a grade and a pie
 * angle, and the Russian result lines built from them. The first table follows one chain: counts
 * give a percentage, and that percentage alone gives the grade and the angle. The second table
 * calls the text functions and compares Windows-1251 strings, and a last test repeats some of them
 * against bytes written by hand. Separate tests cover a count of zero questions and percentages
 * outside 0 to 100.
 */
#include "engine/Scoring.h"

#include "base/Exception.h"
#include "base/Win1251.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>

namespace {

// The ends of the 32-bit range serve both as inputs and as the values to which results too large
// or too small are clamped.
constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();

struct CountsCase {
    const char *name;
    std::int32_t correct, questions;
    std::int32_t percent, grade, angle;
};

void PrintTo(const CountsCase &c, std::ostream *out)
{
    *out << c.name << " (" << c.correct << " of " << c.questions << ")";
}

class ScoringFromCounts : public testing::TestWithParam<CountsCase> { };

// The grade and angle are computed from the percentage just returned, not from the expected one,
// so a wrong percentage can make all three checks fail.
TEST_P(ScoringFromCounts, GivesPercentGradeAndAngle)
{
    const auto &c = GetParam();
    const std::int32_t percent = ComputePercent(c.correct, c.questions);
    EXPECT_EQ(percent, c.percent);
    EXPECT_EQ(GradeForPercent(percent), c.grade);
    EXPECT_EQ(PieEndAngle(percent), c.angle);
}

// Division truncates before anything else is derived: 11 of 12 is 91.67, cut to 91, which is still
// grade 4, and 91 * 3.6 = 327.6 gives angle 327. Likewise 2 of 3 gives 66 and 237, not 240. Grades
// change at 52, 75 and 92. An angle of 0 is replaced by 1. Negative values are cut toward zero, so
// -33 gives -118.
INSTANTIATE_TEST_SUITE_P(Cases, ScoringFromCounts,
    testing::Values(CountsCase {"NoneCorrectIsASliverNotAWholeDisc", 0, 5, 0, 2, 1},
        CountsCase {"AllCorrect", 5, 5, 100, 5, 360}, CountsCase {"Half", 1, 2, 50, 2, 180},
        CountsCase {"FiftyOneStillTwo", 51, 100, 51, 2, 183},
        CountsCase {"FiftyTwoIsThree", 52, 100, 52, 3, 187},
        CountsCase {"SeventyFourIsThree", 74, 100, 74, 3, 266},
        CountsCase {"ThreeQuartersIsFour", 3, 4, 75, 4, 270},
        CountsCase {"NinetyOneIsFour", 91, 100, 91, 4, 327},
        CountsCase {"NinetyTwoIsFive", 23, 25, 92, 5, 331},
        CountsCase {"PercentTruncatedBeforeGrading", 11, 12, 91, 4, 327},
        CountsCase {"TruncatedUpToFive", 12, 13, 92, 5, 331},
        CountsCase {"AngleFromTruncatedPercent", 2, 3, 66, 3, 237}, CountsCase {"OneThird", 1, 3, 33, 2, 118},
        CountsCase {"FiveSevenths", 5, 7, 71, 3, 255}, CountsCase {"OnePercent", 1, 100, 1, 2, 3},
        CountsCase {"NinetyNine", 99, 100, 99, 5, 356},
        CountsCase {"MoreCorrectThanQuestionsGetsTopMark", 3, 2, 150, 5, 540},
        CountsCase {"HugeCountsDoNotOverflow", Max, 1, Max, 5, Max},
        CountsCase {"HugeCountsOverManyQuestions", Max, Max, 100, 5, 360},
        CountsCase {"NegativeCountTruncatesTowardZero", -1, 3, -33, 2, -118},
        CountsCase {"MostNegativeOverMinusOneClamps", Min, -1, Max, 5, Max},
        CountsCase {"MostNegativeClampsLow", Min, 1, Min, 2, Min}),
    [](const auto &info) { return info.param.name; });

TEST(Scoring, NoQuestionsThrowsDivByZeroWithARussianMessage)
{
    // Caught by hand because the message is compared too. Any other exception type passes this
    // handler by and is reported by gtest as a failure.
    try {
        ComputePercent(0, 0);
        FAIL() << "no exception";
    } catch (const EDivByZero &error) {
        EXPECT_EQ(error.Message, "В файле теста нет ни одного вопроса"_ansi);
    }
    // The zero divisor decides, whatever the first count is.
    EXPECT_THROW(ComputePercent(3, 0), EDivByZero);
    EXPECT_THROW(ComputePercent(Min, 0), Exception); // caught as the family the error box shows
}

// The lowest and highest grades are open-ended: below 52 it is 2 down to the smallest integer,
// from 92 on it is 5 up to the largest.
TEST(Scoring, GradeOutsideTheUsualRange)
{
    EXPECT_EQ(GradeForPercent(101), 5);
    EXPECT_EQ(GradeForPercent(Max), 5);
    EXPECT_EQ(GradeForPercent(-1), 2);
    EXPECT_EQ(GradeForPercent(Min), 2);
}

// The function is a plain pointer, so the lambdas in the table must not capture anything. It is
// called in the test body, not while the table is built.
struct TextCase {
    const char *name;
    AnsiString (*make)();
    AnsiString expected;
};

void PrintTo(const TextCase &c, std::ostream *out)
{
    *out << c.name;
}

class ResultTexts : public testing::TestWithParam<TextCase> { };

TEST_P(ResultTexts, AreExactWindows1251Bytes)
{
    EXPECT_EQ(GetParam().make(), GetParam().expected);
}

// Input goes into the line as it stands: nothing is trimmed, an empty name or class still leaves
// the space beside it, and a placeholder is treated like any other text. Percentages are not
// limited to 0 to 100 either, so -33 prints its own minus sign after the dash.
INSTANTIATE_TEST_SUITE_P(Cases, ResultTexts,
    testing::Values(
        TextCase {"Student", [] { return StudentLine("Иванов Пётр"_ansi); }, "Ученик Иванов Пётр"_ansi},
        TextCase {"StudentEmptyKeepsTrailingSpace", [] { return StudentLine({}); }, "Ученик "_ansi},
        TextCase {"StudentUntouchedPlaceholder", [] { return StudentLine("Введите фамилию и  имя"_ansi); },
            "Ученик Введите фамилию и  имя"_ansi},
        TextCase {
            "StudentNotTrimmed", [] { return StudentLine(AnsiString(" a\tb ")); }, "Ученик  a\tb "_ansi},
        TextCase {"Class", [] { return ClassLine("9Б"_ansi); }, "9Б класс"_ansi},
        TextCase {"ClassEmptyKeepsLeadingSpace", [] { return ClassLine({}); }, " класс"_ansi},
        TextCase {"ClassUntouchedPlaceholder", [] { return ClassLine("Класс"_ansi); }, "Класс класс"_ansi},
        TextCase {"ScoreZero", [] { return ScoreLine(0); }, "Правильных ответов- 0%"_ansi},
        TextCase {"ScoreHundred", [] { return ScoreLine(100); }, "Правильных ответов- 100%"_ansi},
        TextCase {"ScoreAboveHundred", [] { return ScoreLine(150); }, "Правильных ответов- 150%"_ansi},
        TextCase {"ScoreNegative", [] { return ScoreLine(-33); }, "Правильных ответов- -33%"_ansi},
        TextCase {"GradeTwo", [] { return GradeLine(2); }, "Оценка 2"_ansi},
        TextCase {"GradeFive", [] { return GradeLine(5); }, "Оценка 5"_ansi}),
    [](const auto &info) { return info.param.name; });

TEST(ResultTexts, PrefixesAreTheExpectedBytes)
{
    // "Ученик " in Windows-1251, written out so that a wrong literal conversion cannot hide.
    EXPECT_EQ(StudentLine({}), AnsiString("\xD3\xF7\xE5\xED\xE8\xEA\x20"));
    // With an empty class the line begins with the space, 0x20.
    EXPECT_EQ(ClassLine({}), AnsiString("\x20\xEA\xEB\xE0\xF1\xF1"));
    // The digit is written as \x34 because a plain 4 after \x20 would be read as part of that
    // escape.
    EXPECT_EQ(GradeLine(4), AnsiString("\xCE\xF6\xE5\xED\xEA\xE0\x20\x34"));
    // The words before the dash take 18 bytes, one for each character in Windows-1251: 10, a space
    // and 7. In UTF-8 this offset would fall inside them.
    EXPECT_EQ(ScoreLine(7).View().substr(18), "- 7%");
}

} // namespace
