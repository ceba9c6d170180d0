#include "viewer/core/ClassRoster.h"
#include "viewer/core/RosterFigures.h"
#include "viewer/core/WorkAnalysis.h"
#include "viewer/window/AnalysisPrinter.h"
#include "viewer/window/JournalWindow.h"

#include "JournalFixture.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>

namespace {

// How many pages a PDF file of Qt's holds.
int PagesOf(const QByteArray &pdf)
{
    return static_cast<int>(pdf.count("/Type /Page") - pdf.count("/Type /Pages"));
}

// A lesson as a school has it: 7А and 7Б of 25 each at a test of twelve questions, a few retakes.
void FillLesson(TestJournal &journal)
{
    journal.CreateSchema();
    for (const char *className : {"7А", "7Б"}) {
        for (int student = 0; student < 25; ++student) {
            std::vector<int> chosen;
            int right = 0;
            for (int question = 0; question < 12; ++question) {
                chosen.push_back((student + question) % 4 == 0 ? 1 + question % 3 : 0);
                right += chosen.back() == 0 ? 1 : 0;
            }
            const int mark = right >= 11 ? 5 : right >= 9 ? 4 : right >= 6 ? 3 : 2;
            const QString name = QStringLiteral("Ученик%1 Длиннофамильный-Двойной").arg(student);
            journal.Add(
                {.startedAt = QStringLiteral("2026-03-10T09:%1:00Z").arg(student, 2, 10, QLatin1Char('0')),
                    .student = name,
                    .className = QString::fromUtf8(className),
                    .questionCount = 12,
                    .correctCount = right,
                    .percent = right * 100 / 12,
                    .mark = mark,
                    .host = QStringLiteral("PC-%1").arg(student),
                    .chosen = chosen,
                    .correct = std::vector<int>(12, 0)});
            if (student % 8 == 0) // a retake that went up
                journal.Add({.startedAt
                    = QStringLiteral("2026-03-12T09:%1:00Z").arg(student, 2, 10, QLatin1Char('0')),
                    .student = name,
                    .className = QString::fromUtf8(className),
                    .questionCount = 12,
                    .correctCount = 12,
                    .percent = 100,
                    .mark = 5,
                    .chosen = std::vector<int>(12, 0),
                    .correct = std::vector<int>(12, 0)});
        }
    }
}

// The analysis saved as a PDF file, read back.
QByteArray SavedPdf(const WorkAnalysis &analysis, const QTemporaryDir &folder)
{
    const QString path = folder.filePath(QStringLiteral("анализ.pdf"));
    QString error;
    EXPECT_TRUE(AnalysisPrinter::SavePdf(path, analysis, nullptr, &error)) << error.toStdString();
    QFile pdf(path);
    EXPECT_TRUE(pdf.open(QIODevice::ReadOnly));
    return pdf.readAll();
}

JournalFilter OfTest()
{
    JournalFilter filter;
    filter.testSha256 = QStringLiteral("aaaa");
    return filter;
}

} // namespace

// Two classes, twelve questions and the retakes fit one page of A4 upright, with both charts.
TEST(AnalysisPrint, ALessonGoesOnOnePageWithBothCharts)
{
    TestJournal journal;
    FillLesson(journal);
    QString error;
    const auto analysis
        = WorkAnalysis::Load(journal.Database(), OfTest(), ClassFigures::Basis::First, TestNames {}, &error);
    ASSERT_TRUE(analysis) << error.toStdString();
    ASSERT_EQ(analysis->classes.size(), 2U);
    ASSERT_EQ(analysis->stats.size(), 12U);
    ASSERT_FALSE(analysis->changes.empty());

    QTemporaryDir folder;
    const QByteArray printed = SavedPdf(*analysis, folder);
    EXPECT_TRUE(printed.startsWith("%PDF-"));
    EXPECT_EQ(PagesOf(printed), 1);
    EXPECT_EQ(printed.count("/Subtype /Image"), 2) << "the questions' chart and the marks' chart";

    EXPECT_FALSE(AnalysisPrinter::SavePdf(
        folder.filePath(QStringLiteral("нет/анализ.pdf")), *analysis, nullptr, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Не удалось записать файл"))) << error.toStdString();
}

// With a list of 25 kept for each class, the lists' figures and the names of those who did not write, did
// not finish or are on no list still leave the lesson one page.
TEST(AnalysisPrint, ALessonWithTheClassListsStillGoesOnOnePage)
{
    TestJournal journal;
    FillLesson(journal);
    QSqlDatabase db = journal.Database();
    QString error;
    for (const char *className : {"7А", "7Б"}) {
        // 23 of those who wrote, one who never came and one who broke off: 25; two who wrote are on no list.
        ClassRoster roster;
        roster.className = QString::fromUtf8(className);
        roster.schoolYear = RosterFigures::SchoolYearOf({});
        for (int student = 0; student < 23; ++student)
            roster.students << QStringLiteral("Ученик%1 Длиннофамильный-Двойной").arg(student);
        roster.students << QStringLiteral("Отсутствовавший Длиннофамильный-Двойной");
        const QString brokenOff = QStringLiteral("Прервавший Длиннофамильный-Двойной");
        roster.students << brokenOff;
        journal.Add({.startedAt = QStringLiteral("2026-03-10T10:00:00Z"),
            .student = brokenOff,
            .className = roster.className,
            .percent = std::nullopt,
            .mark = std::nullopt,
            .finished = 0,
            .host = QStringLiteral("PC-30")});
        ASSERT_TRUE(ClassRoster::Save(db, roster, &error)) << error.toStdString();
    }
    const auto analysis = WorkAnalysis::Load(db, OfTest(), ClassFigures::Basis::First, TestNames {}, &error);
    ASSERT_TRUE(analysis) << error.toStdString();
    ASSERT_EQ(analysis->RosterLines().size(), 2);
    EXPECT_TRUE(
        analysis->RosterLines()[1].startsWith(QStringLiteral("7Б: писали 23 из 25 по списку; не писали 1: ")))
        << analysis->RosterLines()[1].toStdString();

    QTemporaryDir folder;
    const QByteArray printed = SavedPdf(*analysis, folder);
    EXPECT_EQ(PagesOf(printed), 1);
    EXPECT_EQ(printed.count("/Subtype /Image"), 2) << "the questions' chart and the marks' chart";
}

// The window makes the page of the test chosen, and says what to do while none is.
TEST(AnalysisPrint, TheWindowAnalysesTheTestChosen)
{
    TestJournal journal;
    FillLesson(journal);
    TestCatalog catalog;
    JournalWindow window(journal.UriText(), &catalog);
    window.OpenJournal();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("анализ.pdf"));
    QString error;
    window.TestBox()->setCurrentIndex(0);
    EXPECT_FALSE(window.SaveAnalysisPdf(path, &error));
    EXPECT_EQ(error, QStringLiteral("Выберите тест: анализ работы составляется по одному тесту."));
    ASSERT_GE(window.TestBox()->count(), 2);
    window.TestBox()->setCurrentIndex(1);
    ASSERT_TRUE(window.SaveAnalysisPdf(path, &error)) << error.toStdString();
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(PagesOf(pdf.readAll()), 1);
}
