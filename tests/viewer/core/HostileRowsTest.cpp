// Rows that any PC could once write, before the server checked them: the viewer reads them bounded.

#include "viewer/core/AttemptsModel.h"
#include "viewer/core/AttemptsPass.h"
#include "viewer/core/AttemptsQuery.h"
#include "viewer/core/FilterChoices.h"
#include "viewer/core/QuestionStats.h"
#include "viewer/core/QuestionTexts.h"

#include "JournalFixture.h"

namespace {

// Runs each TEST_P below once on either kind of journal, since the limits must hold whichever
// database the rows come from.
class HostileRows : public testing::TestWithParam<Backend> { };

TEST_P(HostileRows, LongTextsAreCutWhereTheyAreRead)
{
    TestJournal journal(GetParam());
    journal.CreateSchema();
    const QString longName = QString(100000, QChar(0x0416)); // Ж
    journal.Add({.startedAt = "2026-03-10T09:00:00Z",
        .student = longName,
        .className = QString(50000, QLatin1Char('7')),
        .host = QString(50000, QLatin1Char('P'))});
    journal.Add({.startedAt = "2026-03-10T09:01:00Z", .student = "Иванов Пётр", .className = "7Б"});
    journal.Add({.startedAt = "2026-03-10T09:02:00Z",
        .student = "Петров Иван",
        .className = "7Б",
        .test = QString(50000, QLatin1Char('f'))});

    AttemptsModel model;
    model.SetDatabase(journal.Database());
    ASSERT_TRUE(model.Refresh()) << model.Error().toStdString();
    ASSERT_EQ(model.rowCount(), 3);
    const AttemptRow &hostile = model.Row(2);
    EXPECT_EQ(hostile.student, QString(AttemptsQuery::TextLimit, QChar(0x0416)) + QChar(0x2026));
    EXPECT_EQ(hostile.className.size(), AttemptsQuery::TextLimit + 1);
    EXPECT_EQ(hostile.host.size(), AttemptsQuery::TextLimit + 1);
    EXPECT_EQ(model.Row(1).student, QStringLiteral("Иванов Пётр")); // a text within the bound stays whole

    // The filter bar offers no class or test that no list could show: read whole, they would hold it.
    EXPECT_EQ(FilterChoices::Classes(journal.Database()), QStringList {QStringLiteral("7Б")});
    const std::vector<FilterChoices::Test> tests = FilterChoices::Tests(journal.Database());
    ASSERT_EQ(tests.size(), 1u);
    EXPECT_EQ(tests[0].sha256, QStringLiteral("aaaa"));

    // The whole journal read for a CSV file or a printout is cut the same way.
    qint64 longest = 0;
    QString error;
    ASSERT_TRUE(AttemptsPass::ForEach(
        journal.Database(), {},
        [&](const AttemptRow &row) { longest = std::max(longest, row.student.size()); }, &error));
    EXPECT_EQ(longest, AttemptsQuery::TextLimit + 1);
}

TEST_P(HostileRows, OptionNumbersOutOfRangeAreNamedNotExpanded)
{
    TestJournal journal(GetParam());
    journal.CreateSchema();
    journal.Add({.startedAt = "2026-03-10T09:00:00Z", .student = "s1", .chosen = {1}, .correct = {1}});
    journal.Add({.startedAt = "2026-03-10T09:01:00Z", .student = "s2", .chosen = {2999999}, .correct = {1}});
    journal.Add({.startedAt = "2026-03-10T09:02:00Z", .student = "s3", .chosen = {-7}, .correct = {1}});
    JournalFilter filter;
    filter.testSha256 = QStringLiteral("aaaa");
    QString error;
    const auto stats = QuestionStats::Load(journal.Database(), filter, journal.AttemptIds(), &error);
    ASSERT_TRUE(stats) << error.toStdString();
    ASSERT_EQ(stats->size(), 1u);

    const QStringList lines
        = QuestionTexts::Cells(stats->front(), nullptr)[QuestionTexts::Choices].split('\n');
    EXPECT_EQ(lines,
        (QStringList {QStringLiteral("1) 0"), QStringLiteral("2) 1 (верный)"),
            QStringLiteral("недопустимый номер варианта -6 — 1"),
            QStringLiteral("недопустимый номер варианта 3000000 — 1")}));

    // With the test's file at hand its options are the valid ones.
    TestFileInfo::Question question {.text = QStringLiteral("Столица?"),
        .options = {QStringLiteral("Рим"), QStringLiteral("Париж"), QStringLiteral("Лондон")},
        .correct = 1};
    const QStringList withFile
        = QuestionTexts::Cells(stats->front(), &question)[QuestionTexts::Choices].split('\n');
    EXPECT_EQ(withFile.size(), 5);
    EXPECT_EQ(withFile[1], QStringLiteral("2) Париж — 1 (верный)"));
    EXPECT_EQ(withFile[4], QStringLiteral("недопустимый номер варианта 3000000 — 1"));
}

// The prefix makes the suite's name "Backends/HostileRows", so the plain TEST below can use
// HostileRows without a clash.
INSTANTIATE_TEST_SUITE_P(
    Backends, HostileRows, testing::Values(Backend::Sqlite, Backend::Postgresql), BackendName);

// Many different invalid numbers on one question: a few are named, the rest counted together.
TEST(HostileRows, ManyInvalidNumbersAreCountedTogether)
{
    // The statistics are filled by hand, so this test needs no journal.
    QuestionStat stat;
    stat.number = 1;
    // Adding one for display still fits an int: 2000000001 is below 2147483647.
    stat.correctOption = 2000000000;
    for (int option = 1000; option < 1100; ++option)
        stat.chosen[option] = 2;
    stat.answered = 200;
    const QStringList lines = QuestionTexts::Cells(stat, nullptr)[QuestionTexts::Choices].split('\n');
    // One line for each named number, one for the rest together and one for the invalid correct
    // option. With five named out of 100, 95 remain, chosen twice each: 190.
    ASSERT_EQ(lines.size(), QuestionTexts::InvalidNamed + 2);
    EXPECT_EQ(lines[0], QStringLiteral("недопустимый номер варианта 1001 — 2"));
    EXPECT_EQ(lines[QuestionTexts::InvalidNamed], QStringLiteral("ещё недопустимых номеров: 95 — 190"));
    EXPECT_EQ(lines.back(), QStringLiteral("верный вариант записан с недопустимым номером 2000000001"));
}

} // namespace
