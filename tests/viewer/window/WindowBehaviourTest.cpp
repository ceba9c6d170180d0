// The viewer's window as a desktop program: its keys from anywhere in it, its calendars, a list that keeps
// itself current, a long print with its progress, and no journal text taken for markup.

#include "ModalBoxCloser.h"
#include "ViewerFixture.h"
#include "viewer/core/AttemptColumns.h"
#include "viewer/core/AttemptsModel.h"
#include "viewer/core/Rulings.h"
#include "viewer/window/AttemptDialog.h"
#include "viewer/window/AttemptsPage.h"
#include "viewer/window/JournalWindow.h"
#include "viewer/window/ListPrinter.h"
#include "viewer/window/QuestionChart.h"
#include "viewer/window/RulingDialog.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimeZone>

namespace {

// The window is given its journal, as by --journal: no other setting counts (the viewer ignores the machine's
// lock).
class WindowBehaviour : public testing::Test {
protected:
    WindowBehaviour()
    {
        qunsetenv("TESTMARK_JOURNAL");
        m_journal.CreateSchema();
    }

    // Attempt i starts i minutes after 08:00 UTC, so a higher number is a later attempt: 75 gives
    // id-000075 at 09:15, 502 gives 16:22. Numbers must stay below 960, where the hour would reach
    // 24, and a second call needs a from past the first call's numbers to keep the ids distinct.
    void AddAttempts(int count, int from = 0)
    {
        for (int i = from; i < from + count; ++i)
            m_journal.Add({.id = QStringLiteral("id-%1").arg(i, 6, 10, QLatin1Char('0')),
                .startedAt = QStringLiteral("2026-03-10T%1:%2:00Z")
                                 .arg(8 + i / 60, 2, 10, QLatin1Char('0'))
                                 .arg(i % 60, 2, 10, QLatin1Char('0')),
                .student = QStringLiteral("Ученик %1").arg(i),
                .className = "7Б"});
    }

    std::optional<QString> Journal() const { return m_journal.UriText(); }

    // The text is compared whole, with its "&" and the one-character ellipsis. The result is null
    // when no command matches, so a caller asserts on it before use.
    static QAction *Command(const JournalWindow &window, const QString &text)
    {
        for (QAction *action : window.Commands()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    TestJournal m_journal;
};

// Closes whatever modal dialog opens (a file dialog) while it lives.
class ModalDialogCloser {
public:
    // A modal dialog runs its own event loop inside the call that opened it, so the test's next
    // line is not reached until the dialog ends. The timer keeps firing in that inner loop and
    // ends it from there. The timer is a member, so the connection that captures this ends with
    // the object.
    ModalDialogCloser()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                // The class name is taken first; rejecting then lets the command go on as if the
                // user had pressed Cancel.
                Closed.push_back(dialog->metaObject()->className());
                dialog->reject();
            }
        });
        m_timer.start(5);
    }
    std::vector<QString> Closed;

private:
    QTimer m_timer;
};

// Takes Ctrl+E for the widget it watches, as a line edit does under X11's key bindings (the end of the line);
// Qt's offscreen platform has the Windows bindings, where it does not.
class TakesCtrlE : public QObject {
protected:
    // Qt sends ShortcutOverride to the focused widget before it tries shortcuts; an accepted one
    // makes the key an ordinary key press and the shortcut is skipped. Returning true also keeps
    // the event from the widget itself. Other keys and other event types pass through.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ShortcutOverride
            && static_cast<QKeyEvent *>(event)->keyCombination() == (Qt::CTRL | Qt::Key_E)) {
            event->accept();
            return true;
        }
        return false;
    }
};

TEST_F(WindowBehaviour, TheWindowsKeysWorkWithTheFocusInAFilterBox)
{
    AddAttempts(1);
    JournalWindow window(Journal(), nullptr);
    window.show();
    window.OpenJournal();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QAction *export_ = Command(window, QStringLiteral("&Экспорт в CSV…"));
    ASSERT_NE(export_, nullptr);
    // The spy counts the command itself, apart from the dialog it opens, so the two counts below
    // can be compared.
    QSignalSpy triggered(export_, &QAction::triggered);
    ModalDialogCloser closer; // the file dialog the command opens
    TakesCtrlE lineEditKeys;
    window.SearchBox()->installEventFilter(&lineEditKeys);
    window.FromBox()->installEventFilter(&lineEditKeys);
    // A date box holds a line edit of its own. The filter goes on both, so the key is claimed
    // whichever of the two receives it.
    for (QLineEdit *edit : window.FromBox()->findChildren<QLineEdit *>())
        edit->installEventFilter(&lineEditKeys);

    for (QWidget *box :
        {static_cast<QWidget *>(window.SearchBox()), static_cast<QWidget *>(window.FromBox())}) {
        // The file dialog of the previous round may have taken the activation, and a box in an
        // inactive window does not get the keyboard focus.
        QApplication::setActiveWindow(&window);
        box->setFocus();
        ASSERT_TRUE(box->hasFocus() || box->isAncestorOf(QApplication::focusWidget()))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none")
            << " active "
            << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className()
                                             : "none");
        // The key goes to the widget that really has the focus, which may be a child of the box.
        // The call returns after the closer has rejected the file dialog.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::ControlModifier);
    }
    // One trigger for each of the two boxes, although the filter claimed the key both times.
    EXPECT_EQ(triggered.count(), 2);
    EXPECT_EQ(closer.Closed.size(), 2u);
    // Keys that are not the window's still reach the box.
    QApplication::setActiveWindow(&window);
    window.SearchBox()->setFocus();
    QTest::keyClicks(window.SearchBox(), QStringLiteral("Iv"));
    EXPECT_EQ(window.SearchBox()->text(), QStringLiteral("Iv"));
}

// Ctrl+Q ends the viewer, as its menu says, whatever the system: Qt's standard key for quitting has none on
// Windows (nor on the offscreen platform, which takes Windows's keys).
TEST_F(WindowBehaviour, CtrlQClosesTheWindow)
{
    AddAttempts(1);
    JournalWindow window(Journal(), nullptr);
    window.show();
    window.OpenJournal();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(window.isVisible()) << "the window is still open after Ctrl+Q";
}

TEST_F(WindowBehaviour, AnEmptyDateBoxOpensItsCalendarAtTheCurrentMonth)
{
    AddAttempts(1);
    JournalWindow window(Journal(), nullptr);
    window.show();
    window.OpenJournal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QDate today = QDate::currentDate();
    for (QDateEdit *box : {window.FromBox(), window.ToBox()}) {
        // A press on the box's arrow opens its calendar.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
        // The click landed 4 pixels inside the right edge at half height, where the arrow is
        // drawn.
        QCalendarWidget *calendar = box->calendarWidget();
        ASSERT_TRUE(calendar->isVisible()) << "the calendar did not open";
        EXPECT_EQ(calendar->yearShown(), today.year());
        EXPECT_EQ(calendar->monthShown(), today.month());
        // The calendar sits in a popup window. Left open, that popup would take the next box's
        // click.
        calendar->window()->hide();
    }
    // A box with a date opens at its date.
    window.FromBox()->setDate(QDate(2025, 11, 5));
    QTest::mouseClick(window.FromBox(), Qt::LeftButton, {},
        QPoint(window.FromBox()->width() - 4, window.FromBox()->height() / 2));
    EXPECT_EQ(window.FromBox()->calendarWidget()->monthShown(), 11);
    EXPECT_EQ(window.FromBox()->calendarWidget()->yearShown(), 2025);
    window.FromBox()->calendarWidget()->window()->hide();
}

TEST_F(WindowBehaviour, NewAttemptsComeInKeepingTheSelectionAndTheScroll)
{
    AddAttempts(120);
    JournalWindow window(Journal(), nullptr);
    // A low window cannot show 120 rows, so there is a scroll position to keep.
    window.resize(1000, 400);
    window.show();
    window.OpenJournal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTableView *table = window.Table();
    const int chosen = 40;
    table->selectRow(chosen);
    // Rows run from the newest down, so row 40 of numbers 0 to 119 is attempt 79. The id is
    // remembered because the row number changes when newer attempts come in.
    const QString chosenId = window.Model()->Row(chosen).id;
    table->scrollTo(window.Model()->index(30, 0), QAbstractItemView::PositionAtTop);
    // The top row is read back from the view, since it is what the user sees that must stay in
    // place.
    const QString topId = window.Model()->Row(table->indexAt(QPoint(0, 0)).row()).id;

    window.Poll(); // nothing new: nothing changes
    EXPECT_EQ(window.Model()->Row(table->currentIndex().row()).id, chosenId);

    AddAttempts(3, 500); // newer than all others: they come first
    // Made after the journal was opened, so the first load is not counted.
    QSignalSpy reset(window.Model(), &QAbstractItemModel::modelReset);
    window.Poll();
    EXPECT_EQ(reset.count(), 0); // no flicker: the rows moved, the view was not reset
    EXPECT_EQ(window.Model()->Total(), 123);
    EXPECT_EQ(window.Model()->Row(0).student, QStringLiteral("Ученик 502"));
    const QModelIndexList selected = table->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(window.Model()->Row(selected.front().row()).id, chosenId);
    // Three newer rows went in above, so the same attempt is now at row 43.
    EXPECT_EQ(selected.front().row(), chosen + 3);
    EXPECT_EQ(window.Model()->Row(table->indexAt(QPoint(0, 0)).row()).id, topId);
}

// A void or a restoring adds no attempt: the poll still brings another teacher's ruling in, and one made in
// this window shows at once; neither resets the list or moves the selection.
TEST_F(WindowBehaviour, RulingsComeInWithoutANewAttemptKeepingTheSelection)
{
    AddAttempts(20);
    JournalWindow window(Journal(), nullptr);
    window.show();
    window.OpenJournal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTableView *table = window.Table();
    const int chosen = 5;
    table->selectRow(chosen);
    const QString chosenId = window.Model()->Row(chosen).id;
    // This one spy covers both rulings, the one polled in and the one made in the window.
    QSignalSpy reset(window.Model(), &QAbstractItemModel::modelReset);

    // Another teacher, on a connection of their own.
    QSqlDatabase other = m_journal.Database();
    QString error;
    ASSERT_TRUE(Rulings::Record(other, chosenId, true, QStringLiteral("писал за соседа"), &error))
        << error.toStdString();
    window.Poll();
    EXPECT_TRUE(window.Model()->index(chosen, 0).data(AttemptsModel::VoidRole).toBool());
    EXPECT_EQ(window.Model()->Row(table->currentIndex().row()).id, chosenId);

    // False withdraws the void. No poll follows, so the row's new state has to come from this
    // call.
    ASSERT_TRUE(window.Attempts()->Rule(chosen, false, QString(), &error)) << error.toStdString();
    EXPECT_FALSE(window.Model()->index(chosen, 0).data(AttemptsModel::VoidRole).toBool());
    const QModelIndexList selected = table->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(window.Model()->Row(selected.front().row()).id, chosenId);
    EXPECT_EQ(reset.count(), 0);
}

TEST_F(WindowBehaviour, TextsFromTheJournalAreNeverMarkup)
{
    // The test name has an opening tag only, which is enough for a label left to guess its format
    // to show it as rich text.
    m_journal.Add({.startedAt = "2026-03-10T09:00:00Z",
        .student = "<b>Иванов</b>",
        .className = "7Б",
        .test = "<h1>BIG",
        .chosen = {0},
        .correct = {0}});
    JournalWindow window(Journal(), nullptr);
    window.OpenJournal();
    // The journal holds a single test, at entry 1 of the box; page 1 of the tabs then shows its
    // questions.
    window.TestBox()->setCurrentIndex(1);
    window.Tabs()->setCurrentIndex(1);
    EXPECT_EQ(window.QuestionNote()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(window.QuestionNote()->text().contains(QStringLiteral("<h1>BIG")))
        << window.QuestionNote()->text().toStdString();
    // A QLabel guesses its format unless told otherwise, so each label that shows a "<" at this
    // point must have been set to plain text.
    for (const QLabel *label : window.findChildren<QLabel *>()) {
        if (label->text().contains(QLatin1Char('<'))) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
    }
}

TEST_F(WindowBehaviour, ALongPrintGoesPageByPageAndCanBeCancelled)
{
    AddAttempts(600);
    QTemporaryDir folder;
    JournalWindow window(Journal(), nullptr);
    window.OpenJournal();
    QString error;

    const QString pdf = folder.filePath(QStringLiteral("журнал.pdf"));
    std::vector<qint64> told;
    EXPECT_EQ(ListPrinter::SavePdf(pdf, m_journal.Database(), {}, QStringLiteral("Журнал"), &error,
                  [&told](qint64 rows) {
                      told.push_back(rows);
                      return true;
                  }),
        ListPrinter::Outcome::Done)
        << error.toStdString();
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), 600);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    EXPECT_GT(bytes.count("/Type /Page\n"), 10); // landscape pages of some thirty rows each
    EXPECT_FALSE(bytes.contains("/Subtype /Image")); // no test chosen: no charts
    file.close();

    // Cancelled at the first report: no file is left.
    const QString cancelled = folder.filePath(QStringLiteral("отменён.pdf"));
    EXPECT_EQ(ListPrinter::SavePdf(cancelled, m_journal.Database(), {}, QStringLiteral("Журнал"), &error,
                  [](qint64) { return false; }),
        ListPrinter::Outcome::Cancelled);
    EXPECT_FALSE(QFileInfo::exists(cancelled));
}

TEST_F(WindowBehaviour, AFailedSaveIsSaidAndTheProgressShown)
{
    AddAttempts(5);
    QTemporaryDir folder;
    JournalWindow window(Journal(), nullptr);
    window.show();
    window.OpenJournal();
    {
        // Lives for the two failing saves only; the save that succeeds runs without it.
        ModalBoxCloser boxes;
        // The folder in this path does not exist, so the file cannot be opened. The save must
        // report that and not create the folder, as checked below.
        window.SavePdfShowing(folder.filePath(QStringLiteral("нет/журнал.pdf")));
        window.ExportCsvShowing(folder.filePath(QStringLiteral("нет/журнал.csv")));
        ASSERT_EQ(boxes.Texts.size(), 2u);
        EXPECT_TRUE(boxes.Texts[0].startsWith(QStringLiteral("Не удалось записать файл «")))
            << boxes.Texts[0].toStdString();
        EXPECT_TRUE(boxes.Texts[1].startsWith(QStringLiteral("Не удалось записать файл «")))
            << boxes.Texts[1].toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("нет"))));

    const QString pdf = folder.filePath(QStringLiteral("журнал.pdf"));
    window.SavePdfShowing(pdf);
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    EXPECT_TRUE(window.statusBar()->currentMessage().contains(pdf));
}

// A ten-question test: every bar shows at the window's first size, and at 1024×768 the table of questions
// keeps room for several rows.
TEST_F(WindowBehaviour, TheQuestionsOfATenQuestionTestFitTheWindow)
{
    // Option 1 is both chosen and correct for each of the ten questions.
    std::vector<int> chosen(10, 1);
    std::vector<int> correct(10, 1);
    for (int i = 0; i < 6; ++i)
        m_journal.Add({.startedAt = QStringLiteral("2026-03-10T09:0%1:00Z").arg(i),
            .student = QStringLiteral("Ученик %1").arg(i),
            .questionCount = 10,
            .chosen = chosen,
            .correct = correct});
    JournalWindow window(Journal(), nullptr);
    window.show();
    window.OpenJournal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.TestBox()->setCurrentIndex(1);
    window.Tabs()->setCurrentIndex(1);
    // The list is built before the first resize, so its first entry is the size the window opened
    // with.
    for (const QSize size : {window.size(), QSize(1024, 768)}) {
        window.resize(size);
        // The layout must take in the new size before the heights are measured.
        QCoreApplication::processEvents();
        const QWidget *chart = window.Questions();
        // The chart's parent is the space it is shown in; at least the chart's preferred height
        // there means no bar is cut off.
        EXPECT_GE(chart->parentWidget()->height(), chart->sizeHint().height())
            << size.width() << "×" << size.height();
        const QTableWidget *table = window.QuestionTable();
        // The viewport leaves out the header, so three full rows must fit below it.
        EXPECT_GE(table->viewport()->height(), 3 * table->rowHeight(0))
            << size.width() << "×" << size.height();
    }
}

// The school's server goes away during a lesson and comes back: the list says it is not current while it
// cannot be read, keeps what it showed, and takes in what arrived once the server is there again.
TEST(WindowOnAServer, SaysWhenTheListIsNotCurrentAndConnectsAgain)
{
    qunsetenv("TESTMARK_JOURNAL");
    TestJournal journal(Backend::Postgresql);
    journal.CreateSchema();
    journal.Add({.startedAt = "2026-03-10T09:00:00Z", .student = "Иванов Пётр", .className = "7Б"});
    JournalWindow window(journal.UriText(), nullptr);
    window.show();
    window.OpenJournal();
    ASSERT_EQ(window.Model()->Total(), 1);
    QLabel *stale = window.Attempts()->Stale();
    EXPECT_TRUE(stale->isHidden());

    ASSERT_TRUE(SharedPostgres::server().stop());
    window.Poll();
    EXPECT_FALSE(stale->isHidden());
    EXPECT_TRUE(stale->text().startsWith(QStringLiteral("Список не обновляется с ")))
        << stale->text().toStdString();
    EXPECT_EQ(window.Model()->rowCount(), 1); // what was read stays in view
    window.Poll(); // still away
    EXPECT_FALSE(stale->isHidden());

    QString error;
    ASSERT_TRUE(SharedPostgres::server().start(&error)) << error.toStdString();
    journal.Database().close(); // the fixture's own connection went with the server
    ASSERT_TRUE(journal.Database().open());
    journal.Add({.startedAt = "2026-03-10T09:30:00Z", .student = "Петрова Анна", .className = "7Б"});
    window.Poll();
    EXPECT_TRUE(stale->isHidden());
    EXPECT_EQ(window.Model()->Total(), 2);
    EXPECT_EQ(window.Model()->Row(0).student, QStringLiteral("Петрова Анна"));
}

// The answers dialog says when and from where the server received the attempt and that the PC claimed
// otherwise; an attempt the server never received says nothing of it.
TEST(AttemptDialogSummary, SaysWhatTheServerRecorded)
{
    AttemptRow attempt;
    attempt.finished = true;
    EXPECT_FALSE(AttemptDialog::SummaryText(attempt, {}, nullptr).contains(QStringLiteral("сервер")));
    attempt.receivedAtText = QStringLiteral("2026-03-10T09:21:30.000Z");
    attempt.receivedAt = QDateTime({2026, 3, 10}, {9, 21, 30}, QTimeZone::utc());
    attempt.clientAddr = QStringLiteral("10.0.0.5");
    attempt.judgedBy = QStringLiteral("key");
    attempt.claimsDiffer = true;
    const QString summary = AttemptDialog::SummaryText(attempt, {}, nullptr);
    EXPECT_TRUE(summary.contains(
        QStringLiteral("Получена сервером 10.03.2026 12:21 с адреса 10.0.0.5, проверена по ключу теста.\n"
                       "Компьютер прислал другие")))
        << summary.toStdString();
}

// A name as long as the PC's box takes, one word or many, leaves the ruling dialog on the screen with its
// buttons in it.
TEST(RulingDialogSize, ALongNameKeepsTheButtonsOnTheScreen)
{
    for (const QString &name : {QString(32767, QChar(0x0416)), QStringLiteral("Ж ").repeated(16383)}) {
        AttemptRow attempt;
        attempt.student = name;
        attempt.className = name;
        RulingDialog dialog(attempt, true);
        dialog.show();
        QApplication::processEvents();
        const QRect screen = dialog.screen()->availableGeometry();
        EXPECT_LE(dialog.frameGeometry().width(), screen.width());
        EXPECT_LE(dialog.frameGeometry().height(), screen.height());
        const QRect ok(dialog.OkButton()->mapTo(&dialog, QPoint(0, 0)), dialog.OkButton()->size());
        EXPECT_TRUE(dialog.rect().contains(ok)) << ok.x() << "," << ok.y();
        EXPECT_TRUE(dialog.OkButton()->isVisible());
    }
}

} // namespace
