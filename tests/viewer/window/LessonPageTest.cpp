// The page «Урок» and publishing a test, on the real widgets offscreen against the real server set up with
// the shipped file: a teacher's lesson from publishing to closing with the PCs' attempts live on the page,
// what the server refuses said in Russian, and no such page for a journal in a file.

#include "viewer/window/LessonPage.h"
#include "JournalReader.h"
#include "ViewerFixture.h"
#include "viewer/window/JournalWindow.h"
#include "viewer/window/LessonDialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <functional>

namespace {

// Answers each modal dialog that opens while it lives: the title asked for gets `title`, the lesson's
// dialog is set by `lesson`, a message box is kept and closed.
class Answerer {
public:
    // The replies run inside the event loop of the dialog itself: a call such as click() that
    // opens a modal dialog blocks until the timer fires there and accepts it. So the object must
    // exist before the call, and what it collected can be checked as soon as the call returns.
    explicit Answerer(QString title = {}, std::function<void(LessonDialog &)> lesson = {})
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, title, lesson] {
            // With no modal dialog open this is null, all three casts fail and the tick does
            // nothing.
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                Boxes.push_back(box->text());
                box->accept();
            } else if (auto *ask = qobject_cast<QInputDialog *>(modal)) {
                Offered.push_back(ask->textValue());
                // Null and not merely empty: the default argument leaves the offered title as it
                // stands, while an empty but non-null title would be typed in.
                if (!title.isNull())
                    ask->setTextValue(title);
                ask->accept();
            } else if (auto *dialog = dynamic_cast<LessonDialog *>(modal)) {
                if (lesson)
                    lesson(*dialog);
                dialog->accept();
            }
        });
        m_timer.start(5);
    }
    std::vector<QString> Boxes;
    std::vector<QString> Offered;

private:
    // Declared last, so destroyed first: the connection ends with its timer, and the lambda's
    // captured this never outlives the vectors it fills.
    QTimer m_timer;
};

QStringList RowOf(const QTableWidget *table, int row)
{
    // A cell without an item gives a null string, which compares equal to "", so expected rows
    // write both cases as "".
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column)
        texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
    return texts;
}

class LessonPageTest : public testing::Test {
protected:
    // Runs for each test of the fixture. The variable is cleared first, so that the journal comes
    // only from the address a test passes to the window.
    LessonPageTest()
    {
        qunsetenv("TESTMARK_JOURNAL");
        m_database = SharedPostgres::setUpDatabase(QStringLiteral(TESTMARK_SETUP_SQL));
        // The connection needs the database's name, known only after the set-up above, hence an
        // optional filled here. It signs in as testmark_pc, while the window under test uses
        // testmark_teacher on the same database.
        m_pc.emplace(SharedPostgres::server().uri(m_database, QStringLiteral("testmark_pc")));
    }
    QString Teacher() const
    {
        return SharedPostgres::server().uriText(m_database, QStringLiteral("testmark_teacher"));
    }
    // As a class PC calls the server; the first value.
    QVariant Pc(const QString &sql, const QVariantList &values)
    {
        // Values are bound by position, in the order of the question marks in the SQL. A failed
        // query is recorded as a test failure but does not stop the test; the caller then gets an
        // invalid QVariant.
        QSqlQuery query(m_pc->db());
        query.prepare(sql);
        for (const QVariant &value : values)
            query.addBindValue(value);
        EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
        return query.next() ? query.value(0) : QVariant();
    }

    QString m_database;
    std::optional<JournalReader> m_pc;
    // Two asked blocks, correct options 1 and 0, two question lines.
    TestFileOnDisk m_file {
        "Столицы, 7 класс\n&Франция?\n#1 Лондон\n#5 Париж\n$\n&Египет?\n#5 Каир\n#1 Рим\n$\n"};
};

// One story in which each step rests on the state left by the one before: publish, open a lesson,
// answer as two PCs, look at the page and the list, close. The steps cannot be reordered or run
// alone.
TEST_F(LessonPageTest, ALessonFromPublishingToClosing)
{
    JournalWindow window(Teacher(), nullptr);
    window.show();
    window.OpenJournal();
    ASSERT_TRUE(window.ShowsMessage()) << "no attempt yet";
    LessonPage *page = window.Lesson();
    EXPECT_GE(window.Tabs()->indexOf(page), 0);

    {
        // Scoped to this block, as two living Answerers would both reply to the next dialog.
        Answerer answers(QStringLiteral("Столицы"));
        page->PublishFile(m_file.Path());
        // The same file again is still asked for a title, but gets no second number: the box names
        // № 1 once more.
        page->PublishFile(m_file.Path());
        ASSERT_EQ(answers.Offered.size(), 2u);
        EXPECT_EQ(answers.Offered[0], QStringLiteral("Столицы, 7 класс")) << "the file's heading";
        ASSERT_EQ(answers.Boxes.size(), 2u);
        EXPECT_EQ(answers.Boxes[0], QStringLiteral("Тест № 1 «Столицы» опубликован"));
        EXPECT_EQ(answers.Boxes[1], QStringLiteral("Тест № 1 «Столицы» уже опубликован"));
    }

    // The page opens from the menu before the journal has an attempt.
    window.ShowLesson();
    ASSERT_FALSE(window.ShowsMessage());
    EXPECT_EQ(window.Tabs()->currentWidget(), page);
    EXPECT_EQ(page->Lessons()->rowCount(), 0);
    EXPECT_EQ(page->Note()->text(), QStringLiteral("Открытых уроков нет."));
    EXPECT_FALSE(page->CloseButton()->isEnabled());

    {
        Answerer answers({}, [](LessonDialog &dialog) {
            EXPECT_EQ(dialog.TestBox()->currentText(), QStringLiteral("№ 1 «Столицы»"));
            dialog.ClassEdit()->setText(QStringLiteral("7Б"));
            // Zero minutes means no time limit; the row below shows it as «до закрытия».
            dialog.MinutesBox()->setValue(0);
        });
        page->OpenButton()->click();
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty vector.
        EXPECT_TRUE(answers.Boxes.empty()) << answers.Boxes.front().toStdString();
    }
    ASSERT_EQ(page->Lessons()->rowCount(), 1);
    EXPECT_EQ(RowOf(page->Lessons(), 0), QStringList({"№ 1 «Столицы»", "7Б", "вся школа", "до закрытия"}));
    {
        Answerer answers;
        page->OpenButton()->click();
        ASSERT_EQ(answers.Boxes.size(), 1u);
        EXPECT_EQ(answers.Boxes[0], QStringLiteral("Урок не открыт: урок для всей школы уже открыт"))
            << answers.Boxes[0].toStdString();
    }

    // Two PCs: one at its second question, one finished; the poll shows them.
    const auto fetch = [this](const char *student) {
        // Gives the id of the attempt from the JSON reply, or an empty string if the reply has
        // none.
        return QJsonDocument::fromJson(
            Pc(QStringLiteral("SELECT served_fetch(?, '7Б')"), {QString::fromUtf8(student)})
                .toString()
                .toUtf8())
            .object()
            .value(QStringLiteral("attempt"))
            .toString();
    };
    const QString going = fetch("Белов Иван");
    Pc(QStringLiteral("SELECT served_answer(?::uuid, 1, 1)"), {going});
    const QString done = fetch("Орлова Анна");
    // Both questions get the same option number, while the correct options differ (1 and 0), so
    // exactly one answer is right: 1 of 2, the 50 % and the mark 2 expected below.
    Pc(QStringLiteral("SELECT served_answer(?::uuid, 1, 1)"), {done});
    Pc(QStringLiteral("SELECT served_answer(?::uuid, 2, 1)"), {done});
    Pc(QStringLiteral("SELECT mark FROM served_finish(?::uuid)"), {done});
    // Called directly, so the test does not wait for a timer.
    window.Poll();
    ASSERT_EQ(page->Attempts()->rowCount(), 2);
    // mid(2) skips the first two cells; the first is checked separately below. Белов has answered
    // question 1, so he stands at 2 of 2, with no result or mark yet.
    EXPECT_EQ(RowOf(page->Attempts(), 0).mid(2), QStringList({"Белов Иван", "7Б", "2 из 2", "", ""}));
    EXPECT_EQ(RowOf(page->Attempts(), 1).mid(2), QStringList({"Орлова Анна", "7Б", "завершил", "50 %", "2"}));
    EXPECT_EQ(RowOf(page->Attempts(), 1)[0], QStringLiteral("вся школа"));
    EXPECT_EQ(page->Note()->text(), QStringLiteral("Учеников на уроке: 2, завершили: 1"));

    // The finished attempt is in the list, now that the journal has one.
    window.Tabs()->setCurrentIndex(0);
    ASSERT_FALSE(window.ShowsMessage()) << window.Message()->text().toStdString();
    // One row against two on the lesson's page: Белов's unfinished attempt is not listed.
    ASSERT_EQ(window.Model()->rowCount(), 1);
    EXPECT_EQ(window.Model()->Row(0).student, QStringLiteral("Орлова Анна"));

    window.Tabs()->setCurrentWidget(page);
    // No Answerer lives here, so a modal question on closing would hang the test. Белов's
    // unfinished attempt leaves the page with the lesson.
    page->CloseButton()->click();
    EXPECT_EQ(page->Lessons()->rowCount(), 0);
    EXPECT_EQ(page->Attempts()->rowCount(), 0);
    EXPECT_EQ(page->Note()->text(), QStringLiteral("Открытых уроков нет."));
}

TEST_F(LessonPageTest, WhatCannotBePublishedOrOpenedIsSaid)
{
    JournalWindow window(Teacher(), nullptr);
    window.show();
    window.OpenJournal();
    LessonPage *page = window.Lesson();
    Answerer answers;
    page->PublishFile(m_file.Path() + QStringLiteral(".нет"));
    page->OpenButton()->click();
    // One box for each call, in call order; the size is asserted before the boxes are indexed.
    ASSERT_EQ(answers.Boxes.size(), 2u);
    EXPECT_TRUE(answers.Boxes[0].startsWith(QStringLiteral("Не удалось прочитать файл теста «")))
        << answers.Boxes[0].toStdString();
    EXPECT_TRUE(answers.Offered.empty()) << "no title asked for a file that cannot be read";
    EXPECT_TRUE(answers.Boxes[1].startsWith(QStringLiteral("Опубликованных тестов нет.")))
        << answers.Boxes[1].toStdString();
}

// A journal in a file has no lessons: no page, and the menu's commands say why.
TEST(LessonPageOfAFile, IsAbsentAndTheMenuSaysWhy)
{
    // This test has no fixture, so needs no server, and must clear the variable itself.
    qunsetenv("TESTMARK_JOURNAL");
    TestJournal journal;
    journal.CreateSchema();
    // With one attempt the list is shown instead of a message, which lets the last check prove
    // that the refused commands leave it in place.
    journal.Add({.startedAt = "2026-03-10T09:00:00Z", .student = "Первая", .className = "5А"});
    JournalWindow window(journal.UriText(), nullptr);
    window.show();
    window.OpenJournal();
    ASSERT_FALSE(window.ShowsMessage());
    // indexOf gives -1 for a widget that is not among the tabs.
    EXPECT_LT(window.Tabs()->indexOf(window.Lesson()), 0);
    Answerer answers;
    for (QAction *action : window.menuBar()->actions().front()->menu()->actions()) {
        // The texts are compared whole, with the & of the shortcut; if a menu text changes, its
        // command is not triggered and the count of boxes below fails.
        if (action->text() == QStringLiteral("&Урок")
            || action->text() == QStringLiteral("Опу&бликовать тест…"))
            action->trigger();
    }
    ASSERT_EQ(answers.Boxes.size(), 2u);
    for (const QString &text : answers.Boxes)
        EXPECT_TRUE(
            text.startsWith(QStringLiteral("Уроки с тестом на сервере школы ведёт только журнал на сервере")))
            << text.toStdString();
    EXPECT_FALSE(window.ShowsMessage());
}

} // namespace
