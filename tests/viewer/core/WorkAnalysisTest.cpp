#include "viewer/core/WorkAnalysis.h"

#include "JournalFixture.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// An attempt as the analysis reads it.
struct Written {
    const char *student;
    const char *className;
    const char *startedAt;
    std::optional<int> mark; // none: broken off
};

std::vector<AttemptRow> Rows(const std::vector<Written> &written)
{
    std::vector<AttemptRow> rows;
    for (const Written &w : written) {
        AttemptRow row;
        row.id = QStringLiteral("a%1").arg(rows.size());
        row.student = QString::fromUtf8(w.student);
        row.className = QString::fromUtf8(w.className);
        row.startedAtText = QString::fromUtf8(w.startedAt);
        row.finishedAtText = row.startedAtText;
        row.finished = w.mark.has_value();
        row.mark = w.mark;
        row.percent = w.mark ? std::optional<int>(*w.mark * 20) : std::nullopt;
        row.host = QStringLiteral("PC-%1").arg(rows.size()); // no restarts here
        row.testSha256 = QStringLiteral("aaaa");
        rows.push_back(row);
    }
    return rows;
}

// Two classes at one test. 7А: Иванов 5 then 3, Петрова 4, Орлов 2, Смирнов broken off then 4 on another
// PC; 7Б (typed "7б" once): Белов 3 then 5, Белова 4 then 4, Зайцев 3.
const std::vector<Written> Lesson = {
    {"Иванов Пётр", "7А", "2026-03-10T09:00:00Z", 5},
    {"Петрова Анна", "7А", "2026-03-10T09:01:00Z", 4},
    {"Орлов Иван", "7А", "2026-03-10T09:02:00Z", 2},
    {"Смирнов Олег", "7А", "2026-03-10T09:03:00Z", std::nullopt},
    {"Смирнов Олег", "7А", "2026-03-10T09:30:00Z", 4},
    {"Иванов Пётр", "7А", "2026-03-10T09:40:00Z", 3},
    {"Белов Егор", "7Б", "2026-03-11T10:00:00Z", 3},
    {"Белова Ира", "7Б", "2026-03-11T10:01:00Z", 4},
    {"Зайцев Лев", "7б", "2026-03-11T10:02:00Z", 3},
    {"Белов Егор", "7Б", "2026-03-11T10:30:00Z", 5},
    {"Белова Ира", "7Б", "2026-03-11T10:31:00Z", 4},
};

struct AnalysisCase {
    const char *name;
    ClassFigures::Basis basis;
    std::vector<QStringList> figures; // the figures table's rows: 7А, 7Б, Всего
};

void PrintTo(const AnalysisCase &c, std::ostream *out)
{
    *out << c.name;
}

class WorkAnalysisCase : public testing::TestWithParam<AnalysisCase> { };

} // namespace

// The figures worked out by hand for each basis; the changes from the first attempt to the last are the
// same whatever the basis.
TEST_P(WorkAnalysisCase, CountsEachClassSideBySideAndTheWhole)
{
    const AnalysisCase &c = GetParam();
    const WorkAnalysis analysis = WorkAnalysis::Of(Rows(Lesson), c.basis);
    const ReportTable table = analysis.FiguresTable();
    EXPECT_EQ(table.headers, (QStringList {"Показатель", "7А", "7Б", "Всего"}));
    ASSERT_EQ(table.rows.size(), c.figures.size());
    for (std::size_t i = 0; i < c.figures.size(); ++i)
        EXPECT_EQ(table.rows[i], c.figures[i]) << "row " << i;

    // Иванов 5 → 3, Смирнов's first was broken off (no mark to compare), Белов 3 → 5, Белова 4 → 4.
    ASSERT_EQ(analysis.changes.size(), 3U);
    EXPECT_EQ(analysis.Raised(), 1);
    EXPECT_EQ(analysis.Kept(), 1);
    EXPECT_EQ(analysis.Lowered(), 1);
    const ReportTable changes = analysis.ChangesTable();
    EXPECT_EQ(
        changes.title, QStringLiteral("Первая и последняя попытка: повысили 1, подтвердили 1, понизили 1"));
    EXPECT_EQ(changes.rows[0], (QStringList {"Белов Егор", "7Б", "3", "5", "повысил(а)"}));
    EXPECT_EQ(changes.rows[1], (QStringList {"Белова Ира", "7Б", "4", "4", "подтвердил(а)"}));
    EXPECT_EQ(changes.rows[2], (QStringList {"Иванов Пётр", "7А", "5", "3", "понизил(а)"}));
}

using Basis = ClassFigures::Basis;

INSTANTIATE_TEST_SUITE_P(Cases, WorkAnalysisCase,
    testing::Values(
        // First: 7А 5, 4, 2 (Смирнов's first was broken off: no mark); 7Б 3, 4, 3.
        // СОУ 7А (100 + 64 + 16) / 3 = 60,0; 7Б (36 + 64 + 36) / 3 = 45,3; all (180 + 136) / 6 = 52,7.
        AnalysisCase {"First", Basis::First,
            {{"Писали", "3", "3", "6"}, {"«5»", "1", "0", "1"}, {"«4»", "1", "1", "2"},
                {"«3»", "0", "2", "2"}, {"«2»", "1", "0", "1"}, {"Средний балл", "3,67", "3,33", "3,50"},
                {"Успеваемость", "66,7 %", "100,0 %", "83,3 %"},
                {"Качество знаний", "66,7 %", "33,3 %", "50,0 %"},
                {"Степень обученности (СОУ)", "60,0 %", "45,3 %", "52,7 %"}}},
        // Last: 7А 3, 4, 2, 4; 7Б 5, 4, 3. СОУ 7А (36 + 64 + 16 + 64) / 4 = 45,0; 7Б (100 + 64 + 36) / 3 =
        // 66,7; all 380 / 7 = 54,3.
        AnalysisCase {"Last", Basis::Last,
            {{"Писали", "4", "3", "7"}, {"«5»", "0", "1", "1"}, {"«4»", "2", "1", "3"},
                {"«3»", "1", "1", "2"}, {"«2»", "1", "0", "1"}, {"Средний балл", "3,25", "4,00", "3,57"},
                {"Успеваемость", "75,0 %", "100,0 %", "85,7 %"},
                {"Качество знаний", "50,0 %", "66,7 %", "57,1 %"},
                {"Степень обученности (СОУ)", "45,0 %", "66,7 %", "54,3 %"}}},
        // Best: 7А 5, 4, 2, 4; 7Б 5, 4, 3. СОУ 7А (100 + 64 + 16 + 64) / 4 = 61,0; all 444 / 7 = 63,4.
        AnalysisCase {"Best", Basis::Best,
            {{"Писали", "4", "3", "7"}, {"«5»", "1", "1", "2"}, {"«4»", "2", "1", "3"},
                {"«3»", "0", "1", "1"}, {"«2»", "1", "0", "1"}, {"Средний балл", "3,75", "4,00", "3,86"},
                {"Успеваемость", "75,0 %", "100,0 %", "85,7 %"},
                {"Качество знаний", "75,0 %", "66,7 %", "71,4 %"},
                {"Степень обученности (СОУ)", "61,0 %", "66,7 %", "63,4 %"}}}),
    [](const testing::TestParamInfo<AnalysisCase> &info) { return std::string(info.param.name); });

// On a real journal: the questions' shares and the wrong option chosen most often, with its share.
TEST(WorkAnalysis, NamesEachQuestionsShareRightAndCommonestSlip)
{
    TestJournal journal;
    journal.CreateSchema();
    // Three students; question 1 right twice, question 2 wrong thrice, option 3 chosen twice.
    journal.Add({.startedAt = "2026-03-10T09:00:00Z",
        .student = "А",
        .className = "7А",
        .mark = 3,
        .chosen = {0, 2},
        .correct = {0, 0}});
    journal.Add({.startedAt = "2026-03-10T09:01:00Z",
        .student = "Б",
        .className = "7А",
        .mark = 3,
        .chosen = {0, 2},
        .correct = {0, 0}});
    journal.Add({.startedAt = "2026-03-10T09:02:00Z",
        .student = "В",
        .className = "7А",
        .mark = 2,
        .chosen = {1, 1},
        .correct = {0, 0}});
    QString error;
    const auto analysis = WorkAnalysis::Load(
        journal.Database(),
        [] {
            JournalFilter filter;
            filter.testSha256 = QStringLiteral("aaaa");
            return filter;
        }(),
        Basis::First, TestNames {}, &error);
    ASSERT_TRUE(analysis) << error.toStdString();
    const ReportTable questions = analysis->QuestionsTable(nullptr);
    ASSERT_EQ(questions.rows.size(), 2U);
    EXPECT_EQ(questions.rows[0], (QStringList {"1", "", "67 % (2 из 3)", "вариант 2 — 33 %"}));
    EXPECT_EQ(questions.rows[1], (QStringList {"2", "", "0 % (0 из 3)", "вариант 3 — 67 %"}));
    const QString text = analysis->Text(nullptr);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Анализ работы\nТест: тест aaaa\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\nПисали +3\n")))) << text.toStdString();
}

// Against an earlier test: each student's mark then and now on the same basis; a student who wrote only one
// of them is in neither count.
TEST(WorkAnalysis, ComparesEachStudentWithAnEarlierTest)
{
    TestJournal journal;
    journal.CreateSchema();
    const struct {
        const char *student;
        const char *test;
        int mark;
    } marks[] = {{"А", "aaaa", 3}, {"Б", "aaaa", 4}, {"В", "aaaa", 5}, {"Г", "aaaa", 4}, {"А", "bbbb", 4},
        {"Б", "bbbb", 4}, {"В", "bbbb", 3}, {"Д", "bbbb", 5}};
    int minute = 0;
    for (const auto &m : marks)
        journal.Add(
            {.startedAt = QStringLiteral("2026-03-10T09:%1:00Z").arg(minute++, 2, 10, QLatin1Char('0')),
                .student = QString::fromUtf8(m.student),
                .className = "7А",
                .test = QString::fromUtf8(m.test),
                .mark = m.mark});
    JournalFilter now;
    now.testSha256 = QStringLiteral("bbbb");
    JournalFilter then;
    then.testSha256 = QStringLiteral("aaaa");
    QString error;
    auto analysis = WorkAnalysis::Load(journal.Database(), now, Basis::First, TestNames {}, &error);
    ASSERT_TRUE(analysis) << error.toStdString();
    ASSERT_TRUE(analysis->CompareWith(journal.Database(), then, QStringLiteral("Дроби"), now, &error))
        << error.toStdString();
    const ReportTable table = analysis->ChangesTable();
    EXPECT_EQ(table.title,
        QStringLiteral("Сравнение с тестом «Дроби» (по первой попытке): повысили 1, "
                       "подтвердили 1, понизили 1"));
    ASSERT_EQ(table.rows.size(), 3U);
    EXPECT_EQ(table.rows[0], (QStringList {"А", "7А", "3", "4", "повысил(а)"}));
    EXPECT_EQ(table.rows[2], (QStringList {"В", "7А", "5", "3", "понизил(а)"}));
}
