#include "viewer/core/TestVersions.h"
#include "viewer/core/JournalReport.h"
#include "viewer/core/QuestionTexts.h"
#include "viewer/core/TestChoice.h"
#include "viewer/core/WorkAnalysis.h"

#include "JournalFixture.h"
#include "TestFileOnDisk.h"
#include "base/FilePath.h"
#include "viewer/core/TestCatalog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const char *const Autumn = "Контрольная: дроби\n&1/2 + 1/2?\n#5 1\n#1 2\n$\n&1/3 + 1/3?\n#5 2/3\n#1 1/3\n$\n";
// One word changed in the second question.
const char *const Spring = "Контрольная: дроби\n&1/2 + 1/2?\n#5 1\n#1 2\n$\n&1/3 + 2/3?\n#5 1\n#1 1/3\n$\n";

// The files of one test kept as a teacher keeps them: last autumn's and this spring's, both in a folder
// "7А"; the spring's file also lies in "7Б", which is another class's test.
class TestVersionsTest : public testing::Test {
protected:
    TestVersionsTest()
    {
        m_autumn = Put("осень/7А", Autumn, QDateTime(QDate(2025, 10, 1), QTime(12, 0)));
        m_spring = Put("весна/7А", Spring, QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
        m_other
            = Put("весна/7Б", Spring, QDateTime(QDate(2026, 3, 2), QTime(12, 0)), "Контрольная: проценты\n");
    }

    QString Put(const char *folder, const char *text, const QDateTime &modified, const char *title = nullptr)
    {
        const QString dir = m_root.filePath(QString::fromUtf8(folder));
        QDir().mkpath(dir);
        const QString path = dir + QStringLiteral("/Тест.txt");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray bytes = TestFileOnDisk::Win1251Bytes(text);
        if (title)
            bytes.replace(
                TestFileOnDisk::Win1251Bytes("Контрольная: дроби\n"), TestFileOnDisk::Win1251Bytes(title));
        file.write(bytes);
        file.close();
        // Set once the bytes are on disk: writing them would stamp the file anew.
        EXPECT_TRUE(file.open(QIODevice::Append));
        EXPECT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
        file.close();
        const std::optional<TestFileInfo> info = TestCatalog::Read(FilePathFromText(path));
        EXPECT_TRUE(info);
        m_catalog.Add(*info);
        return info ? info->sha256 : QString();
    }

    QTemporaryDir m_root;
    TestCatalog m_catalog;
    QString m_autumn;
    QString m_spring;
    QString m_other;
};

} // namespace

// The same title in folders of the same name: versions, the newest first, which differ in question 2.
TEST_F(TestVersionsTest, FindsTheVersionsAndWhereTheirQuestionsDiffer)
{
    const auto versions = TestVersions::Of(m_catalog, m_autumn);
    ASSERT_EQ(versions.size(), 2U);
    EXPECT_EQ(versions[0]->sha256, m_spring);
    EXPECT_EQ(versions[1]->sha256, m_autumn);
    EXPECT_EQ(TestVersions::Differing(versions), std::vector<int> {2});
    EXPECT_EQ(TestVersions::Of(m_catalog, m_other).size(), 1U) << "another title is another test";
    EXPECT_TRUE(TestVersions::Of(m_catalog, QStringLiteral("0123")).empty());
    // The test box tells them apart.
    EXPECT_EQ(m_catalog.Label(m_autumn),
        QStringLiteral("«Контрольная: дроби» (файл изменён 01.10.2025, версия 1 из 2)"));
    EXPECT_EQ(m_catalog.Label(m_spring),
        QStringLiteral("«Контрольная: дроби» (файл изменён 01.03.2026, версия 2 из 2)"));
    EXPECT_EQ(m_catalog.Label(m_other), QStringLiteral("«Контрольная: проценты» (файл изменён 02.03.2026)"));
}

// Attempts at either file count as attempts at one test: a retake at the edited file is a retake, the
// questions that agree are added up, the one that changed is said and not added up.
TEST_F(TestVersionsTest, TheAnalysisCountsTheVersionsTogetherWhereTheyAgree)
{
    TestJournal journal;
    journal.CreateSchema();
    journal.Add({.startedAt = "2025-10-10T09:00:00Z",
        .student = "Иванов Пётр",
        .className = "7А",
        .test = m_autumn,
        .mark = 3,
        .chosen = {0, 1},
        .correct = {0, 0}});
    journal.Add({.startedAt = "2026-03-10T09:00:00Z",
        .student = "Иванов Пётр",
        .className = "7А",
        .test = m_spring,
        .mark = 5,
        .chosen = {0, 0},
        .correct = {0, 0}});
    journal.Add({.startedAt = "2026-03-10T09:01:00Z",
        .student = "Петрова Анна",
        .className = "7А",
        .test = m_spring,
        .mark = 4,
        .chosen = {1, 0},
        .correct = {0, 0}});

    QString error;
    const TestNames names = m_catalog.Names();
    // Named by the title, the versions are the one test, the newest file standing for them.
    EXPECT_EQ(TestChoice::Resolve(
                  journal.Database(), QStringLiteral("Контрольная: дроби"), names, &m_catalog, &error),
        m_spring)
        << error.toStdString();
    JournalFilter filter;
    filter.testSha256 = m_spring;
    const auto analysis = WorkAnalysis::Load(journal.Database(), filter, ClassFigures::Basis::First, names,
        &error, TestVersions::Of(m_catalog, m_spring));
    ASSERT_TRUE(analysis) << error.toStdString();
    EXPECT_EQ(analysis->whole.students, 2); // Иванов's first attempt was the autumn's
    EXPECT_EQ(analysis->whole.marks.Of(3), 1);
    EXPECT_EQ(analysis->whole.marks.Of(4), 1);
    ASSERT_EQ(analysis->changes.size(), 1U);
    EXPECT_EQ(analysis->changes[0].Direction(), 1);
    EXPECT_TRUE(analysis->heading.contains(QStringLiteral(
        "Файл теста менялся: версии, изменённые 01.03.2026, 01.10.2025, сложены там, где вопросы одинаковы; "
        "различаются вопросы 2: по ним не сложено")))
        << analysis->heading.join(QLatin1Char('\n')).toStdString();
    const ReportTable questions = analysis->QuestionsTable(TestVersions::Of(m_catalog, m_spring).front());
    ASSERT_EQ(questions.rows.size(), 2U);
    EXPECT_EQ(questions.rows[0][2], QStringLiteral("50 % (1 из 2)")); // both versions' first question
    EXPECT_EQ(questions.rows[1][2], QStringLiteral("не сложено"));
}

// The list's print of a test counted with its other version keeps the «Тест» column, which tells the
// versions apart, and does not add up the question that changed.
TEST_F(TestVersionsTest, ThePrintOfTheVersionsTogetherSaysWhichAndDoesNotAddUpWhatDiffers)
{
    TestJournal journal;
    journal.CreateSchema();
    journal.Add({.startedAt = "2025-10-10T09:00:00Z",
        .student = "Иванов Пётр",
        .className = "7А",
        .test = m_autumn,
        .mark = 3,
        .chosen = {0, 1},
        .correct = {0, 0}});
    journal.Add({.startedAt = "2026-03-10T09:01:00Z",
        .student = "Петрова Анна",
        .className = "7А",
        .test = m_spring,
        .mark = 4,
        .chosen = {1, 0},
        .correct = {0, 0}});
    JournalFilter filter;
    filter.testSha256 = m_spring;
    filter.otherVersions = {m_autumn};
    const TestVersions::Counted counted
        = TestVersions::Count(TestVersions::Of(m_catalog, m_spring), {m_spring, m_autumn});
    EXPECT_EQ(counted.differing, std::vector<int> {2});
    QString error;
    const auto report = JournalReport::Build(journal.Database(), filter, ClassFigures::Basis::First,
        m_catalog.Names(), m_catalog.Find(m_spring), &error, counted.differing);
    ASSERT_TRUE(report) << error.toStdString();
    ASSERT_TRUE(report->questions);
    ASSERT_EQ(report->questions->rows.size(), 2U);
    EXPECT_EQ(report->questions->rows[0][QuestionTexts::Right], QStringLiteral("50 % (1 из 2)"));
    EXPECT_EQ(report->questions->rows[1][QuestionTexts::Right], QStringLiteral("не сложено"));
    EXPECT_TRUE(JournalReport::AttemptsTable(filter).headers.contains(QStringLiteral("Тест")));
    filter.otherVersions.clear();
    EXPECT_FALSE(JournalReport::AttemptsTable(filter).headers.contains(QStringLiteral("Тест")));
}
