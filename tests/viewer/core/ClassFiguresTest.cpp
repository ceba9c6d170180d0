#include "viewer/core/ClassFigures.h"

#include <array>
#include <gtest/gtest.h>

namespace {

// An attempt as the figures see it: who, when, what mark, how it ended.
struct Taken {
    const char *student;
    const char *startedAt;
    std::optional<int> mark;
    int percent = 0;
    bool finished = true;
    bool voided = false;
    const char *className = "7Б";
    const char *finishedAt = ""; // the last write of a broken-off attempt; empty: when it started
    const char *host = "PC-01";
};

AttemptRow RowOf(const Taken &taken, int index)
{
    AttemptRow row;
    row.id = QStringLiteral("a%1").arg(index);
    row.student = QString::fromUtf8(taken.student);
    row.className = QString::fromUtf8(taken.className);
    row.startedAtText = QString::fromUtf8(taken.startedAt);
    row.finished = taken.finished;
    row.voided = taken.voided;
    row.finishedAtText = QString::fromUtf8(taken.finishedAt);
    row.host = QString::fromUtf8(taken.host);
    if (taken.finished) {
        row.mark = taken.mark;
        row.percent = taken.percent;
    }
    return row;
}

struct FiguresCase {
    const char *name;
    std::vector<Taken> attempts;
    ClassFigures::Basis basis;
    int students;
    std::array<int, 4> marks; // how many got 2, 3, 4, 5
    const char *average;
    const char *success;
    const char *quality;
};

void PrintTo(const FiguresCase &c, std::ostream *out)
{
    *out << c.name;
}

class ClassFiguresCase : public testing::TestWithParam<FiguresCase> { };

TEST_P(ClassFiguresCase, CountsEachStudentOnceOnTheChosenAttempt)
{
    const FiguresCase &c = GetParam();
    std::vector<AttemptRow> rows;
    for (std::size_t i = 0; i < c.attempts.size(); ++i)
        rows.push_back(RowOf(c.attempts[i], static_cast<int>(i)));
    const ClassFigures figures = ClassFigures::Count(rows, c.basis);
    EXPECT_EQ(figures.students, c.students);
    for (int mark = 2; mark <= 5; ++mark)
        EXPECT_EQ(figures.marks.Of(mark), c.marks[static_cast<std::size_t>(mark - 2)]) << "mark " << mark;
    EXPECT_EQ(figures.Average(), QString::fromUtf8(c.average));
    EXPECT_EQ(figures.Success(), QString::fromUtf8(c.success));
    EXPECT_EQ(figures.Quality(), QString::fromUtf8(c.quality));
}

using Basis = ClassFigures::Basis;

// Иванов got 5 and then 3; Петрова 4; Орлов 2.
const std::vector<Taken> Lesson = {
    {"Иванов Пётр", "2026-03-10T09:00:00Z", 5, 100},
    {"Петрова Анна", "2026-03-10T09:05:00Z", 4, 80},
    {"Иванов Пётр", "2026-03-10T09:30:00Z", 3, 60},
    {"Орлов Иван", "2026-03-10T09:10:00Z", 2, 20},
};

INSTANTIATE_TEST_SUITE_P(Cases, ClassFiguresCase,
    testing::Values(
        FiguresCase {"FirstAttempt", Lesson, Basis::First, 3, {1, 0, 1, 1}, "3,67", "66,7 %", "66,7 %"},
        FiguresCase {"LastAttempt", Lesson, Basis::Last, 3, {1, 1, 1, 0}, "3,00", "66,7 %", "33,3 %"},
        // The program ended at 09:04 and Иванов began again on the same PC at 09:06: that was his first
        // attempt, the one at 09:40 his retake.
        FiguresCase {"RestartAfterCrashIsNoRetake",
            {{"Иванов Пётр", "2026-03-10T09:00:00Z", std::nullopt, 0, false, false, "7Б",
                 "2026-03-10T09:04:00Z"},
                {"Иванов Пётр", "2026-03-10T09:06:00Z", 4, 80},
                {"Иванов Пётр", "2026-03-10T09:40:00Z", 5, 100}},
            Basis::First, 1, {0, 0, 1, 0}, "4,00", "100,0 %", "100,0 %"},
        // Twice in a row, and the restart stopped too.
        FiguresCase {"TwoRestarts",
            {{"Иванов Пётр", "2026-03-10T09:00:00Z", std::nullopt, 0, false, false, "7Б",
                 "2026-03-10T09:04:00Z"},
                {"Иванов Пётр", "2026-03-10T09:05:00Z", std::nullopt, 0, false, false, "7Б",
                    "2026-03-10T09:08:00Z"},
                {"Иванов Пётр", "2026-03-10T09:10:00Z", 3, 60}},
            Basis::First, 1, {0, 1, 0, 0}, "3,00", "100,0 %", "0,0 %"},
        // Broken off and taken again much later, or at once on another PC: the first attempt was broken off,
        // which gives no mark.
        FiguresCase {"BrokenOffFirstIsNoMark",
            {{"Иванов Пётр", "2026-03-10T09:00:00Z", std::nullopt, 0, false, false, "7Б",
                 "2026-03-10T09:04:00Z"},
                {"Иванов Пётр", "2026-03-10T09:30:00Z", 5, 100},
                {"Петрова Анна", "2026-03-10T09:05:00Z", 4, 80}},
            Basis::First, 1, {0, 0, 1, 0}, "4,00", "100,0 %", "100,0 %"},
        FiguresCase {"RestartOnAnotherPcIsARetake",
            {{"Иванов Пётр", "2026-03-10T09:00:00Z", std::nullopt, 0, false, false, "7Б",
                 "2026-03-10T09:04:00Z"},
                {"Иванов Пётр", "2026-03-10T09:05:00Z", 5, 100, true, false, "7Б", "", "PC-02"}},
            Basis::First, 0, {0, 0, 0, 0}, "—", "—", "—"},
        // A finished attempt is never a crash, however soon the next one came.
        FiguresCase {"FinishedThenAgainAtOnce",
            {{"Иванов Пётр", "2026-03-10T09:00:00Z", 2, 20}, {"Иванов Пётр", "2026-03-10T09:01:00Z", 5, 100}},
            Basis::First, 1, {1, 0, 0, 0}, "2,00", "0,0 %", "0,0 %"},
        // A void first attempt is no attempt: the next one is the first.
        FiguresCase {"VoidFirstLeftOut",
            {{"Иванов Пётр", "2026-03-10T09:00:00Z", 5, 100, true, true},
                {"Иванов Пётр", "2026-03-10T09:30:00Z", 3, 60}},
            Basis::First, 1, {0, 1, 0, 0}, "3,00", "100,0 %", "0,0 %"},
        FiguresCase {"SpellingsOfOneStudentOnTheFirst",
            {{"сидоров  ивaн ", "2026-03-10T09:30:00Z", 4, 80},
                {"Сидоров Иван", "2026-03-10T09:00:00Z", 2, 10}},
            Basis::First, 1, {1, 0, 0, 0}, "2,00", "0,0 %", "0,0 %"},
        FiguresCase {"BestAttempt", Lesson, Basis::Best, 3, {1, 0, 1, 1}, "3,67", "66,7 %", "66,7 %"},
        // The last attempt that counts is the last finished one: the broken-off retake is no mark.
        FiguresCase {"BrokenOffLeftOut",
            {{"Иванов Пётр", "2026-03-10T09:00:00Z", 4, 80},
                {"Иванов Пётр", "2026-03-10T09:30:00Z", std::nullopt, 0, false}},
            Basis::Last, 1, {0, 0, 1, 0}, "4,00", "100,0 %", "100,0 %"},
        FiguresCase {"OnlyBrokenOffIsNoStudent",
            {{"Иванов Пётр", "2026-03-10T09:30:00Z", std::nullopt, 0, false},
                {"Петрова Анна", "2026-03-10T09:05:00Z", 5, 100}},
            Basis::Last, 1, {0, 0, 0, 1}, "5,00", "100,0 %", "100,0 %"},
        // A void retake does not replace the attempt before it, neither as the last nor as the best.
        FiguresCase {"VoidLeftOutAsLast",
            {{"Иванов Пётр", "2026-03-10T09:00:00Z", 3, 60},
                {"Иванов Пётр", "2026-03-10T09:30:00Z", 5, 100, true, true}},
            Basis::Last, 1, {0, 1, 0, 0}, "3,00", "100,0 %", "0,0 %"},
        FiguresCase {"VoidLeftOutAsBest",
            {{"Иванов Пётр", "2026-03-10T09:00:00Z", 3, 60},
                {"Иванов Пётр", "2026-03-10T09:30:00Z", 5, 100, true, true}},
            Basis::Best, 1, {0, 1, 0, 0}, "3,00", "100,0 %", "0,0 %"},
        FiguresCase {"OnlyVoid", {{"Иванов Пётр", "2026-03-10T09:30:00Z", 5, 100, true, true}}, Basis::Last,
            0, {0, 0, 0, 0}, "—", "—", "—"},
        FiguresCase {"Nobody", {}, Basis::Best, 0, {0, 0, 0, 0}, "—", "—", "—"},
        // Two attempts with the same mark: the best is the one with the higher per cent, then the later.
        FiguresCase {"BestTieOnMarkByPerCent",
            {{"Иванов Пётр", "2026-03-10T09:00:00Z", 4, 85}, {"Иванов Пётр", "2026-03-10T09:30:00Z", 4, 75},
                {"Иванов Пётр", "2026-03-10T09:40:00Z", 2, 10}},
            Basis::Best, 1, {0, 0, 1, 0}, "4,00", "100,0 %", "100,0 %"},
        // The same second: the later id decides, so that the figures do not depend on the rows' order.
        FiguresCase {"LastTieOnTime",
            {{"Иванов Пётр", "2026-03-10T09:00:00Z", 2, 10}, {"Иванов Пётр", "2026-03-10T09:00:00Z", 5, 100}},
            Basis::Last, 1, {0, 0, 0, 1}, "5,00", "100,0 %", "100,0 %"},
        // A retake typed differently is the same student; the same name in another class is another.
        FiguresCase {"SpellingsOfOneStudent",
            {{"Сидоров Иван", "2026-03-10T09:00:00Z", 2, 10},
                {"сидоров  ивaн ", "2026-03-10T09:30:00Z", 4, 80},
                {"Сидоров Иван", "2026-03-10T09:40:00Z", 5, 100, true, false, "7А"}},
            Basis::Last, 2, {0, 0, 1, 1}, "4,50", "100,0 %", "100,0 %"},
        // Rounded half up: (5 + 4 + 4 + 3 + 2 + 2) / 6 = 3,333…; 4 of 6 is 66,666… %.
        FiguresCase {"Rounding",
            {{"А", "2026-03-10T09:00:00Z", 5, 100}, {"Б", "2026-03-10T09:00:00Z", 4, 80},
                {"В", "2026-03-10T09:00:00Z", 4, 80}, {"Г", "2026-03-10T09:00:00Z", 2, 20},
                {"Д", "2026-03-10T09:00:00Z", 2, 20}, {"Е", "2026-03-10T09:00:00Z", 3, 50}},
            Basis::Last, 6, {2, 1, 2, 1}, "3,33", "66,7 %", "50,0 %"}),
    [](const testing::TestParamInfo<FiguresCase> &info) { return std::string(info.param.name); });

TEST(ClassFigures, TheSentenceAndLinesSayTheBasis)
{
    std::vector<AttemptRow> rows;
    for (std::size_t i = 0; i < Lesson.size(); ++i)
        rows.push_back(RowOf(Lesson[i], static_cast<int>(i)));
    const ClassFigures best = ClassFigures::Count(rows, Basis::Best);
    EXPECT_EQ(best.Sentence(),
        QStringLiteral(
            "Итоги по лучшей попытке каждого ученика: учеников 3; «5» — 1, «4» — 1, «3» — 0, «2» — "
            "1; средний балл 3,67; успеваемость 66,7 %; качество знаний 66,7 %; СОУ 60,0 %."));
    EXPECT_EQ(ClassFigures::Count({}, Basis::Last).Sentence(),
        QStringLiteral("Завершённых попыток нет: оценок для итогов нет."));
}

struct LearningCase {
    const char *name;
    std::array<int, 4> marks; // how many got 2, 3, 4, 5
    const char *learning;
};

void PrintTo(const LearningCase &c, std::ostream *out)
{
    *out << c.name;
}

class Learning : public testing::TestWithParam<LearningCase> { };

// СОУ weighs a 5 as 100, a 4 as 64, a 3 as 36 and a 2 as 16, over every student counted.
TEST_P(Learning, WeighsEachMark)
{
    ClassFigures figures;
    figures.marks.counts = GetParam().marks;
    figures.students = figures.marks.Total();
    EXPECT_EQ(figures.Learning(), QString::fromUtf8(GetParam().learning));
}

INSTANTIATE_TEST_SUITE_P(Cases, Learning,
    testing::Values(LearningCase {"AllFives", {0, 0, 0, 3}, "100,0 %"},
        LearningCase {"AllTwos", {2, 0, 0, 0}, "16,0 %"},
        // (100·5 + 64·10 + 36·7 + 16·2) / 24 = 1424 / 24 = 59,333…
        LearningCase {"AClass", {2, 7, 10, 5}, "59,3 %"},
        // (64 + 36) / 2 = 50; (100 + 64 + 16) / 3 = 60
        LearningCase {"HalfUp", {0, 1, 1, 0}, "50,0 %"}, LearningCase {"Three", {1, 0, 1, 1}, "60,0 %"},
        LearningCase {"Nobody", {0, 0, 0, 0}, "—"}),
    [](const testing::TestParamInfo<LearningCase> &info) { return std::string(info.param.name); });

} // namespace
