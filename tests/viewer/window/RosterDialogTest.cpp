/*
 * Checks how a pasted or imported class list is held against the attempts in a journal. The
 * fixture fills a journal with one lesson and a filter for it. Saving a list gives the figures and
 * leaves unknown names to be matched by hand, and undoing a match gives the name back. Further
 * dialogs, the questions page and the report read the same journal, so agreement between them
 * shows that the result was stored and not just displayed.
 */
#include "viewer/window/RosterDialog.h"

#include "JournalFixture.h"
#include "viewer/core/JournalReport.h"
#include "viewer/window/QuestionsPage.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

namespace {

// A lesson of 7А at test "aaaa" in March 2026: one student typed a nickname, one broke off, one filed the
// attempt under the untouched «Класс».
class RosterDialogTest : public testing::Test {
protected:
    RosterDialogTest()
    {
        m_journal.CreateSchema();
        m_journal.Add(
            {.startedAt = "2026-03-10T09:00:00Z", .student = "Орлова Алена", .className = "7А", .mark = 4});
        // The class is in lower case here and upper case in the filter, yet this attempt must
        // still count as one of the class: the test later expects «Ваня» among the unmatched
        // names.
        m_journal.Add({.startedAt = "2026-03-10T09:01:00Z", .student = "Ваня", .className = "7а", .mark = 3});
        m_journal.Add({.startedAt = "2026-03-10T09:02:00Z",
            .student = "Петрова Анна",
            .className = "7А",
            .percent = std::nullopt,
            .mark = std::nullopt,
            .finished = 0});
        // Name and surname are swapped against the pasted list, and the class is not the filter's;
        // the attempt must still be found for «Кузнецов Олег».
        m_journal.Add({.startedAt = "2026-03-10T09:03:00Z",
            .student = "Олег Кузнецов",
            .className = "Класс",
            .mark = 5});
        m_filter.testSha256 = QStringLiteral("aaaa");
        m_filter.className = QStringLiteral("7А");
        // Both ends are the same day, which takes in all four attempts. March 2026 falls in the
        // school year 2025/26 named in the expected texts.
        m_filter.from = {2026, 3, 10};
        m_filter.to = {2026, 3, 10};
    }

    TestJournal m_journal;
    JournalFilter m_filter;
};

TEST_F(RosterDialogTest, StoresAPastedListAndAMatchByHand)
{
    {
        RosterDialog dialog(m_journal.Database(), m_filter);
        EXPECT_EQ(dialog.ClassBox()->text(), QStringLiteral("7А"));
        EXPECT_FALSE(dialog.Figures()->text().isEmpty());
        dialog.NamesBox()->setPlainText(
            QStringLiteral("Орлова Алёна\nСидоров Иван\nПетрова Анна\nКузнецов Олег\nЗайцев Егор\n"));
        QString error;
        ASSERT_TRUE(dialog.Save(&error)) << error.toStdString();
        // The five listed names split into 2 who wrote (Орлова, despite е for ё, and Кузнецов), 2
        // who did not and 1 unfinished. «Ваня» stands outside that sum until matched.
        EXPECT_EQ(dialog.Figures()->text(),
            QStringLiteral(
                "По списку 7А на 2025/26 учебный год: 5.\nПисали: 2.\nНе писали: 2: Сидоров Иван, Зайцев "
                "Егор.\nНе завершили: 1: Петрова Анна.\nНет в списке: «Ваня» — сопоставьте вручную."));
        ASSERT_EQ(dialog.UnmatchedBox()->count(), 1);
        // Only the listed name is picked: the box of unmatched names holds a single entry, which
        // is already its current one.
        dialog.ListedBox()->setCurrentIndex(dialog.ListedBox()->findText(QStringLiteral("Сидоров Иван")));
        ASSERT_TRUE(dialog.MatchChosen(&error)) << error.toStdString();
        EXPECT_EQ(dialog.UnmatchedBox()->count(), 0);
        EXPECT_EQ(dialog.Status()->text(), QStringLiteral("«Ваня» сопоставлен с «Сидоров Иван»."));
    }
    // Both are in the journal: another window counts the same.
    RosterDialog again(m_journal.Database(), m_filter);
    // The match moves Сидоров from the absent to those who wrote: 3 wrote, 1 did not, 1 is
    // unfinished, still 5.
    EXPECT_TRUE(again.Figures()->text().contains(QStringLiteral("Писали: 3.\nНе писали: 1: Зайцев Егор.")))
        << again.Figures()->text().toStdString();

    QuestionsPage page;
    page.Show(m_journal.Database(), m_filter, nullptr);
    EXPECT_FALSE(page.Roster()->isHidden());
    EXPECT_EQ(page.Roster()->text(), again.Figures()->text());
    QString error;
    const auto report = JournalReport::Build(
        m_journal.Database(), m_filter, ClassFigures::Basis::Last, {}, nullptr, &error);
    ASSERT_TRUE(report) << error.toStdString();
    // The dialog, the page and the report must give the same text, so a change of wording in one
    // has to reach all three.
    EXPECT_EQ(report->rosterLines.join(QLatin1Char('\n')), again.Figures()->text());

    // Another class has no list: nothing is said of one.
    JournalFilter other = m_filter;
    other.className = QStringLiteral("7Б");
    page.Show(m_journal.Database(), other, nullptr);
    EXPECT_TRUE(page.Roster()->isHidden());

    // A match by hand is undone as it was made, and kept undone.
    ASSERT_EQ(again.MatchedBox()->count(), 1);
    // Undoing puts «Ваня» back among the unmatched under the class as typed, and a fresh dialog
    // counts 2 again.
    ASSERT_TRUE(again.UndoChosen(&error)) << error.toStdString();
    EXPECT_EQ(again.MatchedBox()->count(), 0);
    EXPECT_EQ(again.UnmatchedBox()->currentText(), QStringLiteral("«Ваня», класс «7а»"));
    RosterDialog third(m_journal.Database(), m_filter);
    EXPECT_TRUE(third.Figures()->text().contains(QStringLiteral("Писали: 2.")));
}

TEST_F(RosterDialogTest, ImportsAFileToLookAtBeforeItIsStored)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("7а.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xEF\xBB\xBF\xE2\x84\x96;\xD0\xA4\xD0\x98\xD0\x9E\r\n1;"
               "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2 "
               "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\r\n");
    // Closing writes out the buffered bytes before the import opens the file by its path.
    file.close();
    RosterDialog dialog(m_journal.Database(), m_filter);
    QString error;
    ASSERT_TRUE(dialog.Import(path, &error)) << error.toStdString();
    // Neither the heading row nor the number column may come through as a name.
    EXPECT_EQ(dialog.NamesBox()->toPlainText(), QStringLiteral("Иванов Иван"));
    EXPECT_TRUE(dialog.Status()->text().startsWith(QStringLiteral("Из файла прочитано имён: 1.")));
    // Importing only fills the box: the figures still say that the class has no list, since
    // nothing was saved.
    EXPECT_TRUE(
        dialog.Figures()->text().startsWith(QStringLiteral("Списка этого класса на 2025/26 учебный год")));

    EXPECT_FALSE(dialog.Import(folder.filePath(QStringLiteral("нет.csv")), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Не удалось открыть файл"))) << error.toStdString();
    // An empty box is refused with a message.
    dialog.NamesBox()->clear();
    EXPECT_FALSE(dialog.Save(&error));
    EXPECT_EQ(error, QStringLiteral("В списке нет ни одного имени."));
}

} // namespace
