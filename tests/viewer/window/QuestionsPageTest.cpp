/*
 * Runs the questions page over a journal planted with known answers and checks the line that names
 * questions failing to tell strong students from weak ones. The line must name question 7, leave
 * out question 3, and be hidden once the filter leaves too few students.
 */
#include "viewer/window/QuestionsPage.h"

#include "PlantedQuestions.h"

#include <QLabel>

namespace {

TEST(QuestionsPage, SaysWhichQuestionsDoNotTellTheStrongFromTheWeak)
{
    TestJournal journal;
    journal.CreateSchema();
    AddPlantedQuestions(journal);
    JournalFilter filter;
    filter.testSha256 = QStringLiteral("aaaa");
    QuestionsPage page;
    page.Show(journal.Database(), filter, nullptr);
    EXPECT_FALSE(page.Power()->isHidden());
    const QString text = page.Power()->text();
    EXPECT_TRUE(text.contains(QStringLiteral("Вопрос 7: все ответили верно"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("— проверьте ключ."))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Вопрос 3"))) << text.toStdString();

    // A few students of one class are too few to judge: the line goes.
    filter.nameSearch = QStringLiteral("ученик 1");
    // The same page is shown again, so the line visible a moment ago has to be hidden by this
    // call.
    page.Show(journal.Database(), filter, nullptr);
    EXPECT_TRUE(page.Power()->isHidden());
}

} // namespace
