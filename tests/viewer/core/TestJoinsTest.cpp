#include "viewer/core/TestJoins.h"
#include "viewer/core/AttemptsQuery.h"

#include "JournalFixture.h"
#include "JournalProcess.h"

#include <QTemporaryDir>

namespace {

// The joins a teacher keeps in a journal of either kind.
class TestJoinsJournal : public testing::TestWithParam<Backend> {
protected:
    TestJoinsJournal() { m_journal.CreateSchema(); }

    TestJoins Joins()
    {
        QString error;
        const std::optional<TestJoins> joins = TestJoins::Load(m_journal.Database(), &error);
        EXPECT_TRUE(joins) << error.toStdString();
        return joins.value_or(TestJoins {});
    }

    void Save(const char *a, const char *b, bool joined)
    {
        QSqlDatabase db = m_journal.Database();
        QString error;
        ASSERT_TRUE(TestJoins::Save(db, QString::fromUtf8(a), QString::fromUtf8(b), joined, &error))
            << error.toStdString();
    }

    // testmark-journal on this journal, in a folder without «Тест.txt».
    int Run(const QStringList &arguments, QString *output, QString *errors)
    {
        return RunJournal(
            arguments + QStringList {"--journal", m_journal.UriText()}, m_folder.path(), output, errors);
    }

    TestJournal m_journal {GetParam()};
    QTemporaryDir m_folder;
};

} // namespace

// A join reaches through others, the newest word on a pair counts, and taking one join apart leaves the rest.
TEST_P(TestJoinsJournal, JoinsThroughOthersAndTakesApart)
{
    EXPECT_TRUE(Joins().Empty());
    Save("aaaa", "bbbb", true);
    Save("cccc", "bbbb", true);
    Save("dddd", "eeee", true);
    EXPECT_EQ(Joins().Of(QStringLiteral("aaaa")), (QStringList {"bbbb", "cccc"}));
    EXPECT_EQ(Joins().Direct(QStringLiteral("bbbb")), (QStringList {"aaaa", "cccc"}));
    EXPECT_EQ(Joins().Of(QStringLiteral("eeee")), QStringList {"dddd"});
    Save("bbbb", "aaaa", false); // the other way round is the same pair
    EXPECT_TRUE(Joins().Of(QStringLiteral("aaaa")).isEmpty());
    EXPECT_EQ(Joins().Of(QStringLiteral("cccc")), QStringList {"bbbb"});
    Save("aaaa", "bbbb", true);
    EXPECT_EQ(Joins().Of(QStringLiteral("cccc")), (QStringList {"aaaa", "bbbb"}));

    QSqlDatabase db = m_journal.Database();
    QString error;
    EXPECT_FALSE(TestJoins::Save(db, QStringLiteral("aaaa"), QStringLiteral("aaaa"), true, &error));
    EXPECT_EQ(error, QStringLiteral("Это один и тот же файл теста: выберите другой тест."));
    EXPECT_FALSE(TestJoins::Save(db, QStringLiteral("aaaa"), QString(65, QLatin1Char('f')), true, &error));
}

// From the command line: two tests named by their hashes are joined, --list and --report of one then count
// the other's attempts, and --not-versions takes them apart again.
TEST_P(TestJoinsJournal, TheCommandLineJoinsAndTheListAndReportCountTogether)
{
    m_journal.Add(
        {.startedAt = "2026-03-10T09:00:00Z", .student = "Иванов Пётр", .className = "7А", .mark = 3});
    m_journal.Add({.startedAt = "2026-03-17T09:00:00Z",
        .student = "Иванов Пётр",
        .className = "7А",
        .test = "bbbb",
        .mark = 5});
    m_journal.Add({.startedAt = "2026-03-17T09:01:00Z",
        .student = "Петрова Анна",
        .className = "7А",
        .test = "bbbb",
        .mark = 4});
    m_journal.Add(
        {.startedAt = "2026-03-17T09:02:00Z", .student = "Орлов Иван", .className = "7А", .test = "cccc"});
    QString output, errors;
    ASSERT_EQ(Run({"--versions", "тест aaaa", "bbbb"}, &output, &errors), 0) << errors.toStdString();
    EXPECT_EQ(output.toStdString(),
        "Тесты «тест aaaa» и «тест bbbb» отмечены в журнале как версии одного теста.\n"
        "Версии теста: «тест aaaa», «тест bbbb»\n");

    ASSERT_EQ(Run({"--list", "--test", "bbbb"}, &output, &errors), 0) << errors.toStdString();
    EXPECT_EQ(output.count(QLatin1Char('\n')), 4) << output.toStdString(); // the header and three attempts
    ASSERT_EQ(Run({"--report", "--test", "aaaa"}, &output, &errors), 0) << errors.toStdString();
    EXPECT_TRUE(
        output.contains(QStringLiteral("\nФайл теста менялся: версии сложены; версий без файла здесь: 2 — "
                                       "их вопросы не сравнить, они сложены по номерам\n")))
        << output.toStdString();
    // Иванов's 3 at the first version and his 5 at the second: a retake that raised his mark.
    EXPECT_TRUE(
        output.contains(QStringLiteral("Первая и последняя попытка: повысили 1, подтвердили 0, понизили 0")))
        << output.toStdString();

    ASSERT_EQ(Run({"--not-versions", "bbbb", "aaaa"}, &output, &errors), 0) << errors.toStdString();
    EXPECT_EQ(output.toStdString(),
        "Тесты «тест bbbb» и «тест aaaa» больше не отмечены как версии одного теста.\n"
        "У теста «тест bbbb» нет других версий.\nУ теста «тест aaaa» нет других версий.\n");
    ASSERT_EQ(Run({"--list", "--test", "bbbb"}, &output, &errors), 0) << errors.toStdString();
    EXPECT_EQ(output.count(QLatin1Char('\n')), 3) << output.toStdString();
    EXPECT_EQ(Run({"--not-versions", "bbbb", "aaaa"}, &output, &errors), 2);
    EXPECT_TRUE(errors.endsWith(QStringLiteral(
        "testmark-journal: тесты «тест bbbb» и «тест aaaa» не отмечены как версии одного теста\n")))
        << errors.toStdString();
    EXPECT_EQ(Run({"--versions", "bbbb", "bbbb"}, &output, &errors), 2);
    EXPECT_TRUE(errors.endsWith(
        QStringLiteral("testmark-journal: Это один и тот же файл теста: выберите другой тест.\n")))
        << errors.toStdString();
    EXPECT_EQ(Run({"--versions", "bbbb", "dddd"}, &output, &errors), 2);
    EXPECT_TRUE(errors.endsWith(QStringLiteral("testmark-journal: в журнале нет попыток теста «dddd»\n")))
        << errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Backends, TestJoinsJournal, testing::Values(Backend::Sqlite, Backend::Postgresql), BackendName);

// A file of this version written before it had the table, as the PC program left it: it has no joins, and
// gets its table when the first is stored.
TEST(TestJoins, AnSqliteJournalOfThisVersionGetsItsTableWhenAJoinIsStored)
{
    TestJournal journal;
    journal.CreateSchema();
    journal.Exec("DROP TABLE test_joins");
    QSqlDatabase db = journal.Database();
    QString error;
    const auto none = TestJoins::Load(db, &error);
    ASSERT_TRUE(none) << error.toStdString();
    EXPECT_TRUE(none->Empty());
    ASSERT_TRUE(TestJoins::Save(db, QStringLiteral("aaaa"), QStringLiteral("bbbb"), true, &error))
        << error.toStdString();
    const auto joined = TestJoins::Load(db, &error);
    ASSERT_TRUE(joined) << error.toStdString();
    EXPECT_EQ(joined->Of(QStringLiteral("bbbb")), QStringList {"aaaa"});
}
