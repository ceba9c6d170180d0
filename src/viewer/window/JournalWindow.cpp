/*
 * Runs the window that shows one journal of test attempts: it opens a database connection, sets a
 * filter bar above the tabs, and sends every export, print and analysis through the same filter.
 * OpenJournal is the hub: it closes the old connection, opens the new one into m_state and then
 * either turns to the message page or fills the filter, the list and the questions. A change in
 * the filter goes to ApplyFilter, while a timer calls Poll to pick up new rows and mend a broken
 * connection. The connection is shared by name, so work that keeps the event loop running sets
 * m_busy to hold the poll off. Most commands do nothing unless m_state is Ready.
 */
#include "viewer/window/JournalWindow.h"

#include "viewer/core/AttemptsQuery.h"
#include "viewer/core/CsvExport.h"
#include "viewer/core/JournalReport.h"
#include "viewer/core/SaveNames.h"
#include "viewer/core/TestJoins.h"
#include "viewer/core/TestVersions.h"
#include "viewer/window/AnalysisPrinter.h"
#include "viewer/window/CommandKeys.h"
#include "viewer/window/LessonPage.h"
#include "viewer/window/ListProgress.h"
#include "viewer/window/PasswordDialog.h"
#include "viewer/window/RosterDialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// What joining versions needs first.
const QString ChooseTestForVersions
    = QStringLiteral("Выберите тест в списке «Тест»: версией отмечается выбранный тест.");

// The pages of the stack, in order.
enum Page { JournalPage, MessagesPage };

// Numbers the windows of this process, so that each has a connection name of its own: the first
// gets "testmark-journal-window-1", the second "testmark-journal-window-2". With a shared name,
// one window closing its journal would take the connection away from the other.
int Counter = 0;

} // namespace

// Builds the widgets and starts the poll, but opens no journal: the caller does that with
// OpenJournal, after SetPlaces and SetMemory if it uses them, since the kept class and test are
// meant for the first filling of the filter.
JournalWindow::JournalWindow(const std::optional<QString> &journalUri, TestCatalog *catalog, QWidget *parent)
    : QMainWindow(parent)
    , m_journalUri(journalUri)
    , m_catalog(catalog)
    , m_connection(QStringLiteral("testmark-journal-window-%1").arg(++Counter))
{
    setWindowTitle(QStringLiteral("Журнал результатов"));
    m_pages = new QStackedWidget(this);
    setCentralWidget(m_pages);

    auto *content = new QWidget(m_pages);
    auto *contentLayout = new QVBoxLayout(content);
    m_filters = new FilterBar(m_catalog, content);
    connect(m_filters, &FilterBar::changed, this, [this] { ApplyFilter(); });
    // The versions of a test are joined where the test is chosen.
    m_filters->TestBox()->setContextMenuPolicy(Qt::CustomContextMenu);
    // popup returns at once, unlike exec, so the menu has to outlive this handler: it belongs to
    // the window and deletes itself when it closes.
    connect(m_filters->TestBox(), &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu *menu = VersionsMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_filters->TestBox()->mapToGlobal(at));
    });
    contentLayout->addWidget(m_filters);
    m_tabs = new QTabWidget(content);
    contentLayout->addWidget(m_tabs, 1);
    m_attempts = new AttemptsPage(m_tabs);
    m_attempts->SetCatalog(m_catalog);
    connect(m_attempts, &AttemptsPage::ruled, this, [this] { RefreshQuestions(); });
    m_tabs->addTab(m_attempts, QStringLiteral("Попытки"));
    m_questions = new QuestionsPage(m_tabs);
    m_tabs->addTab(m_questions, QStringLiteral("Вопросы"));
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { RefreshQuestions(); });
    // The page is a child of the tab widget but not yet a tab; hidden, it does not show over the
    // others. It gets only the connection's name, which stays the same when the journal is
    // reopened, and OpenJournal adds or removes its tab.
    m_lesson = new LessonPage(m_tabs);
    m_lesson->SetConnection(m_connection);
    m_lesson->hide();
    // The poll reads only the tab shown: the one coming into view is read at once.
    connect(m_tabs, &QTabWidget::currentChanged, this,
        [this, previous = static_cast<QWidget *>(nullptr)]() mutable {
            // The lambda keeps the tab of the last change in `previous`, null at first, because
            // the signal tells only the new one. Going from the lesson to the attempts, `previous`
            // is still the lesson here, so `left` is true; then the attempts are stored for the
            // next change.
            const bool left = previous == m_lesson;
            previous = m_tabs->currentWidget();
            if (LessonShown())
                m_lesson->Refresh();
            else if (left && m_state.kind == JournalState::Empty)
                OpenJournal(); // no attempt before the lesson: the list, or its message, as it is now
            else if (left)
                Poll();
        });
    // Added first, so that its index is JournalPage (0); the message page below becomes
    // MessagesPage (1). The order of the two calls has to follow the enum.
    m_pages->addWidget(content);
    m_messages = new MessagePage(m_pages);
    connect(m_messages, &MessagePage::retry, this, [this] { OpenJournal(); });
    connect(m_messages, &MessagePage::chooseFile, this, [this] { AskJournalFile(); });
    m_pages->addWidget(m_messages);

    BuildMenus();
    // Comes after BuildMenus, which fills m_commands.
    m_keys = std::make_unique<CommandKeys>(this, m_commands);
    // Room for the ten bars of a ten-question test above the table of its questions.
    resize(1000, 720);

    m_poll = new QTimer(this);
    m_poll->setInterval(PollInterval);
    // The timer runs on while the window is hidden; only the reading is skipped.
    connect(m_poll, &QTimer::timeout, this, [this] {
        if (isVisible())
            Poll();
    });
    m_poll->start();
}

// Call it before the first OpenJournal: Want only notes the class and test, and the first filling
// of the choices takes them up. The geometry, the split and the basis are applied at once.
void JournalWindow::SetMemory(const JournalPlaces::Settings &place)
{
    m_memory = place;
    QSettings settings(place.path, place.format);
    settings.beginGroup(QStringLiteral("viewer"));
    if (const QByteArray geometry = settings.value(QStringLiteral("geometry")).toByteArray();
        !geometry.isEmpty())
        restoreGeometry(geometry);
    if (const QByteArray split = settings.value(QStringLiteral("questions_split")).toByteArray();
        !split.isEmpty())
        m_questions->Splitter()->restoreState(split);
    // A missing key means every class, which is not the same as a class whose text is empty; hence
    // the test for a valid value rather than for an empty string. Remember keeps the two apart by
    // removing the key when no class is chosen.
    const QVariant className = settings.value(QStringLiteral("class"));
    m_filters->Want(className.isValid() ? std::optional<QString>(className.toString()) : std::nullopt,
        settings.value(QStringLiteral("test")).toString());
    // A missing or unreadable value would also convert to 0, so `known` decides whether anything
    // was kept; otherwise the page's own basis stands.
    bool known = false;
    const int basis = settings.value(QStringLiteral("basis")).toInt(&known);
    if (known)
        m_questions->SetBasis(static_cast<ClassFigures::Basis>(basis));
}

void JournalWindow::Remember() const
{
    if (!m_memory)
        return;
    QSettings settings(m_memory->path, m_memory->format);
    settings.beginGroup(QStringLiteral("viewer"));
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    settings.setValue(QStringLiteral("questions_split"), m_questions->Splitter()->saveState());
    // Only what the journal offered: a journal that could not be shown leaves the last choice as it was.
    if (m_filters->ClassBox()->count() > 0) {
        const JournalFilter filter = Filter();
        if (filter.className)
            settings.setValue(QStringLiteral("class"), *filter.className);
        else
            settings.remove(QStringLiteral("class"));
        settings.setValue(QStringLiteral("test"), filter.testSha256);
    }
    settings.setValue(QStringLiteral("basis"), static_cast<int>(m_questions->Basis()));
}

void JournalWindow::closeEvent(QCloseEvent *event)
{
    // Saved before the base class handles the event, while the window still has the size and place
    // to be kept. The menu's exit command calls close() and so comes through here too.
    Remember();
    QMainWindow::closeEvent(event);
}

// The work is done in the body because the child widgets are deleted only later, by the base
// class: CloseJournal still needs the attempts page and its model.
JournalWindow::~JournalWindow()
{
    m_keys.reset();
    CloseJournal();
}

// Only the actions that have a key go into m_commands, which the constructor then hands to
// CommandKeys: refresh, CSV export, print and exit. An action given a key later has to be added to
// the list as well.
void JournalWindow::BuildMenus()
{
    QMenu *journal = menuBar()->addMenu(QStringLiteral("&Журнал"));
    m_commands << journal->addAction(
        QStringLiteral("&Обновить"), QKeySequence::Refresh, this, [this] { OpenJournal(); });
    journal->addAction(
        QStringLiteral("Найти &файлы тестов в папке…"), QKeySequence(), this, [this] { AskTestFolder(); });
    journal->addSeparator();
    journal->addAction(QStringLiteral("&Урок"), QKeySequence(), this, [this] { ShowLesson(); });
    journal->addAction(QStringLiteral("Опу&бликовать тест…"), QKeySequence(), this, [this] {
        if (ServesLessons(true))
            m_lesson->AskPublish();
    });
    journal->addSeparator();
    m_commands << journal->addAction(QStringLiteral("&Экспорт в CSV…"), QKeySequence(Qt::CTRL | Qt::Key_E),
        this, [this] { AskExportCsv(); });
    journal->addAction(QStringLiteral("Экспорт &ответов учеников в CSV…"), QKeySequence(), this,
        [this] { AskExportGrid(); });
    m_commands << journal->addAction(
        QStringLiteral("&Печать…"), QKeySequence::Print, this, [this] { AskPrint(); });
    journal->addAction(QStringLiteral("Сохранить в &PDF…"), QKeySequence(), this, [this] { AskSavePdf(); });
    journal->addSeparator();
    journal->addAction(QStringLiteral("&Список класса…"), QKeySequence(), this, [this] {
        // An empty journal is enough here, so a class list can be opened before the first attempt.
        // The questions are read again afterwards, which RefreshQuestions skips unless the journal
        // is Ready.
        if (m_state.kind != JournalState::Ready && m_state.kind != JournalState::Empty)
            return;
        RosterDialog dialog(Database(), Filter(), this);
        dialog.exec();
        RefreshQuestions();
    });
    journal->addAction(
        QStringLiteral("Это верс&ия теста…"), QKeySequence(), this, [this] { AskVersionOf(); });
    journal->addAction(
        QStringLiteral("Анализ работы: п&ечать…"), QKeySequence(), this, [this] { AskPrintAnalysis(); });
    journal->addAction(
        QStringLiteral("Анализ работы в PDF…"), QKeySequence(), this, [this] { AskSaveAnalysisPdf(); });
    journal->addSeparator();
    // Ctrl+Q on every system: Qt's standard key for quitting has none on Windows.
    m_commands << journal->addAction(
        QStringLiteral("&Выход"), QKeySequence(Qt::CTRL | Qt::Key_Q), this, [this] { close(); });
}

// The false keeps Qt from opening a closed connection on its own, so that opening stays with
// OpenJournal and Poll. The result is a handle to the shared connection: do not hold one across
// CloseJournal, since Qt warns when a connection is removed while still in use.
QSqlDatabase JournalWindow::Database() const
{
    return QSqlDatabase::database(m_connection, false);
}

// The model lets go of the connection first, so that no query keeps it open.
void JournalWindow::CloseJournal()
{
    m_attempts->Model()->Clear();
    // The temporary handle is gone by the end of this statement, so none is left from here when
    // the connection is removed. Before the first opening there is no such connection, and both
    // calls then do nothing.
    Database().close();
    QSqlDatabase::removeDatabase(m_connection);
}

bool JournalWindow::ShowsMessage() const
{
    return m_pages->currentIndex() == MessagesPage;
}

void JournalWindow::ShowMessage(const QString &text)
{
    // No journal named, or a file that is not there or holds no journal: the teacher may know where it is.
    const bool file = !m_state.uri || m_state.uri->kind == JournalUri::Kind::Sqlite;
    // A file is offered when no journal is set, or when an SQLite one could not be opened or holds
    // no journal. A server that cannot be reached gives CannotOpen too, but its URI is not of the
    // Sqlite kind, so only the message is shown.
    const bool offerFile = m_state.kind == JournalState::NotSet
        || (file && (m_state.kind == JournalState::CannotOpen || m_state.kind == JournalState::NoJournal));
    m_messages->Show(text, offerFile);
    m_pages->setCurrentIndex(MessagesPage);
}

void JournalWindow::AskJournalFile()
{
    // Starts in the folder of the present journal file; for a server, or with no journal, the
    // folder is left to the dialog.
    const QString folder = m_state.uri && m_state.uri->kind == JournalUri::Kind::Sqlite
        ? QFileInfo(m_state.uri->path).path()
        : QString();
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Файл журнала"), folder,
        QStringLiteral("Журнал результатов (*.sqlite *.db);;Все файлы (*)"));
    if (!path.isEmpty())
        OpenJournalFile(path);
}

void JournalWindow::OpenJournalFile(const QString &path)
{
    // Replaces the URI the window was made with, so a later refresh or retry opens this file
    // again.
    m_journalUri = QStringLiteral("sqlite:") + path;
    OpenJournal();
}

void JournalWindow::OpenJournal()
{
    // The new connection takes the same name, so the old one has to be removed first.
    CloseJournal();
    m_state = JournalAccess::Open(m_journalUri, m_connection, m_places);
    // A password already typed is used without asking. If the dialog is cancelled with none typed,
    // the state stays NeedsPassword and its message is shown below. Any CannotOpen clears the
    // password, so the next opening asks again instead of repeating it.
    if (m_state.kind == JournalState::NeedsPassword && m_state.uri) {
        // Asked once per window; a password the server refused is asked again at the next opening.
        if (m_password.isEmpty()) {
            PasswordDialog dialog(m_state.where, this);
            if (dialog.exec() == QDialog::Accepted)
                m_password = dialog.Password();
        }
        if (!m_password.isEmpty()) {
            JournalUri uri = *m_state.uri;
            uri.password = m_password;
            // The first attempt may have left a connection under this name; it is removed before
            // OpenUri uses the name again.
            CloseJournal();
            m_state = JournalAccess::OpenUri(uri, m_connection);
            if (m_state.kind == JournalState::CannotOpen)
                m_password.clear();
        }
    }
    setWindowTitle(m_state.where.isEmpty() ? QStringLiteral("Журнал результатов")
                                           : QStringLiteral("Журнал результатов — %1").arg(m_state.where));
    // The tab is touched only when its presence does not match the journal. Going from a server to
    // a file compares false with true and removes it; refreshing the same server compares true
    // with true and leaves it. removeTab does not delete the page, so it can be added again later.
    if (ServesLessons(false) != (m_tabs->indexOf(m_lesson) >= 0)) {
        const QSignalBlocker quiet(m_tabs); // the journal is being opened: nothing to read yet
        if (ServesLessons(false))
            m_tabs->addTab(m_lesson, QStringLiteral("Урок"));
        else
            m_tabs->removeTab(m_tabs->indexOf(m_lesson));
    }
    if (m_state.kind != JournalState::Ready) {
        ShowMessage(m_state.message);
        return;
    }
    // The order matters. The tests are named before the filter is filled, as its labels come from
    // the catalog's names; the filling gives no signal, so ApplyFilter is called by hand; and the
    // journal page is turned to before LessonShown, which is false while a message is shown.
    m_attempts->Model()->SetDatabase(Database());
    m_attempts->SetCurrent(true);
    NameTests();
    m_filters->FillChoices(Database());
    m_pages->setCurrentIndex(JournalPage);
    ApplyFilter();
    if (LessonShown())
        m_lesson->Refresh();
}

// Runs on each change in the filter bar and, called directly, after each filling of the choices.
// If the list cannot be read, the message page replaces the tabs and the questions are left alone.
void JournalWindow::ApplyFilter()
{
    if (m_state.kind != JournalState::Ready)
        return;
    // The list of a test with versions says at which one each attempt was.
    m_attempts->Model()->SetTestNames(TestVersions::Marked(m_testNames, m_filters->Versions()));
    if (!m_attempts->Show(Filter())) {
        ShowMessage(m_attempts->Model()->Error());
        return;
    }
    RefreshQuestions();
}

// Reads the questions only while their tab is in front. That is why switching tabs calls this as
// well: a filter changed on another tab reaches the page when it comes into view.
void JournalWindow::RefreshQuestions()
{
    if (m_tabs->currentWidget() == m_questions && m_state.kind == JournalState::Ready)
        m_questions->Show(Database(), Filter(), m_catalog);
}

// Puts the catalog's keys into the journal, then gives the catalog the names the journal holds. A
// failure to store is only told in the status bar for 10 seconds; the tests are named and the
// journal opens all the same.
void JournalWindow::NameTests()
{
    QSqlDatabase db = Database();
    QString error;
    if (m_catalog) {
        m_catalog->StoreKeys(db, m_state.where, &error);
        m_catalog->SetJournalNames(TestNames::Load(db));
    }
    m_testNames = TestNamesNow();
    m_attempts->Model()->SetTestNames(m_testNames);
    if (!error.isEmpty())
        statusBar()->showMessage(error, 10000);
}

// Without a catalog this queries the journal on every call, so take the result once where it is
// needed repeatedly, as PrintWith does.
TestNames JournalWindow::TestNamesNow() const
{
    return m_catalog ? m_catalog->Names() : TestNames::Load(Database());
}

std::optional<JournalReport> JournalWindow::Report(QString *error) const
{
    const JournalFilter filter = Filter();
    // The chosen test goes first, followed by its versions: with A chosen and B and C joined to
    // it, the list is A, B, C. The `differing` part of the count is handed on to the report.
    const std::vector<int> differing = TestVersions::Count(
        m_filters->Versions().files, QStringList {filter.testSha256} + filter.otherVersions)
                                           .differing;
    return JournalReport::Build(Database(), filter, m_questions->Basis(), TestNamesNow(),
        m_catalog ? m_catalog->Find(filter.testSha256) : nullptr, error, differing);
}

std::optional<WorkAnalysis> JournalWindow::Analysis(QString *error) const
{
    // An analysis covers one test, so it is refused with a reason when none is chosen. `error` may
    // be null in this check.
    const JournalFilter filter = Filter();
    if (filter.testSha256.isEmpty()) {
        if (error)
            *error = QStringLiteral("Выберите тест: анализ работы составляется по одному тесту.");
        return std::nullopt;
    }
    return WorkAnalysis::Load(
        Database(), filter, m_questions->Basis(), TestNamesNow(), error, m_filters->Versions().files);
}

bool JournalWindow::SaveAnalysisPdf(const QString &path, QString *error) const
{
    const std::optional<WorkAnalysis> analysis = Analysis(error);
    return analysis
        && AnalysisPrinter::SavePdf(
            path, *analysis, m_catalog ? m_catalog->Find(Filter().testSha256) : nullptr, error);
}

void JournalWindow::AskSaveAnalysisPdf()
{
    if (m_state.kind != JournalState::Ready)
        return;
    QString error;
    // Loaded here only to learn whether it can be made, so that the teacher is not asked for a
    // file name in vain. SaveAnalysisPdf loads it again when it saves.
    if (!Analysis(&error)) {
        ShowError(error);
        return;
    }
    SaveAs(QStringLiteral("Анализ работы в PDF"), QStringLiteral("анализ"), QStringLiteral("pdf"),
        QStringLiteral("PDF (*.pdf)"),
        [this](const QString &path, QString *why) { return SaveAnalysisPdf(path, why); });
}

void JournalWindow::AskPrintAnalysis()
{
    if (m_state.kind != JournalState::Ready)
        return;
    QString error;
    const std::optional<WorkAnalysis> analysis = Analysis(&error);
    if (!analysis) {
        ShowError(error);
        return;
    }
    // The page is laid out for A4 upright, as it is saved.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    if (QPrintDialog(&printer, this).exec() != QDialog::Accepted)
        return;
    // Failure can show in two ways: Print returns false, or the printer is left in the error state
    // after it.
    if (!AnalysisPrinter::Print(
            &printer, *analysis, m_catalog ? m_catalog->Find(Filter().testSha256) : nullptr)
        || printer.printerState() == QPrinter::Error)
        ShowError(QStringLiteral("Не удалось напечатать анализ работы: принтер не принял задание."));
}

bool JournalWindow::ExportCsv(
    const QString &path, QString *error, const std::function<bool(qint64)> &progress, bool *cancelled) const
{
    return CsvExport::SaveAttempts(
        path, Database(), Filter(), m_questions->Basis(), TestNamesNow(), error, progress, cancelled);
}

bool JournalWindow::ExportGrid(const QString &path, QString *error) const
{
    // The question count is known only when the catalog has the test's file: a file with 12
    // questions passes 12, and without one nullopt is passed.
    const TestFileInfo *file = m_catalog ? m_catalog->Find(Filter().testSha256) : nullptr;
    return CsvExport::SaveAnswers(path, Database(), Filter(), m_questions->Basis(),
        file ? std::optional<int>(static_cast<int>(file->questions.size())) : std::nullopt, error);
}
AttemptsPass::Order JournalWindow::ListOrder() const
{
    return {Model()->SortColumn(), Model()->SortOrder()};
}

bool JournalWindow::SavePdf(const QString &path, QString *error) const
{
    // Runs with no progress callback and no dialog. Anything but Done counts as false, and a
    // report that cannot be built leaves its reason in `error`.
    const std::optional<JournalReport> report = Report(error);
    return report
        && ListPrinter::SavePdf(path, Database(), Filter(), *report, TestNamesNow(), error, {}, ListOrder())
        == ListPrinter::Outcome::Done;
}

bool JournalWindow::ServesLessons(bool say)
{
    // The driver's name tells a server from a file: QPSQL is Qt's PostgreSQL driver. With `say`
    // false this is a silent check, as OpenJournal needs it; the menu passes true to explain a
    // refusal.
    const bool serves = m_state.Readable() && Database().driverName() == QStringLiteral("QPSQL");
    if (!serves && say)
        QMessageBox::information(this, windowTitle(),
            QStringLiteral(
                "Уроки с тестом на сервере школы ведёт только журнал на сервере школы (PostgreSQL). "
                "Этот журнал — файл или не открыт."));
    return serves;
}

bool JournalWindow::LessonShown() const
{
    // The tab widget keeps its current tab while the message page covers it, so the page of the
    // stack is checked as well.
    return !ShowsMessage() && m_tabs->indexOf(m_lesson) >= 0 && m_tabs->currentWidget() == m_lesson;
}

void JournalWindow::ShowLesson()
{
    if (!ServesLessons(true))
        return;
    // Turned to first, also from the message of an empty journal: the tab handler refreshes the
    // lesson only if LessonShown is already true. When the lesson is the current tab already,
    // setCurrentWidget would give no signal, hence the direct Refresh.
    m_pages->setCurrentIndex(JournalPage);
    if (m_tabs->currentWidget() == m_lesson)
        m_lesson->Refresh();
    else
        m_tabs->setCurrentWidget(m_lesson);
}

void JournalWindow::Poll()
{
    // The progress dialog keeps the event loop going, so the timer can fire in the middle of an
    // export or a print that is using this connection.
    if (m_busy)
        return;
    // The lesson's page takes the poll's turn while it is shown, so that a poll reads no more than before.
    if (LessonShown()) {
        // A failed read gets one reconnection and one more try within the same poll; if that fails
        // too, the next poll starts over.
        if (!m_lesson->Refresh()) {
            QSqlDatabase db = Database();
            db.close();
            if (db.open())
                m_lesson->Refresh();
        }
        return;
    }
    if (m_state.kind != JournalState::Ready || ShowsMessage())
        return;
    if (m_attempts->Reload()) {
        m_attempts->SetCurrent(true);
        return;
    }
    // A restarted server or a lost network leaves the connection broken for good: it is opened anew with
    // the same settings, and meanwhile the list says that it is not current.
    QSqlDatabase db = Database();
    db.close();
    // Reload runs only if the connection opened. If either fails, the list is marked as not
    // current, and the next poll, 5 seconds later, tries again.
    m_attempts->SetCurrent(db.open() && m_attempts->Reload());
}

void JournalWindow::ShowError(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, windowTitle(), text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText); // a path or a server's words, never markup
    box.exec();
}

void JournalWindow::WithProgress(
    const QString &label, const std::function<void(const std::function<bool(qint64)> &)> &job)
{
    // The list's count through the same filter, its names and classes compared as the list compares them.
    std::optional<qint64> total = Model()->Total();
    // The rows are counted with a query only when the model does not know its total. If the count
    // fails too, the dialog gets 0, and the job still runs.
    if (!total)
        total = AttemptsQuery::Count(Database(), Filter());
    // A plain flag, not a counter: a call nested in `job` would clear it too early and let the
    // poll in. Callers read what their job left behind as soon as this function returns.
    m_busy = true;
    ListProgress::Run(this, label, total.value_or(0), job);
    m_busy = false;
}

QString JournalWindow::DefaultName(const QString &kind, const QString &suffix) const
{
    const JournalFilter filter = Filter();
    return SaveNames::Default(
        kind, filter, TestNamesNow().Of(filter.testSha256), QDate::currentDate(), suffix);
}

void JournalWindow::AskExportCsv()
{
    if (m_state.kind != JournalState::Ready)
        return;
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Экспорт в CSV"),
        DefaultName(QStringLiteral("журнал"), QStringLiteral("csv")), QStringLiteral("Таблица CSV (*.csv)"));
    if (path.isEmpty())
        return;
    ExportCsvShowing(path);
}

void JournalWindow::ExportCsvShowing(const QString &path)
{
    QString error;
    bool saved = false;
    bool cancelled = false;
    WithProgress(QStringLiteral("Экспорт в CSV…"), [&](const std::function<bool(qint64)> &progress) {
        // The result, the reason and the cancelling come back through captured variables, as the
        // job itself returns nothing. They are told apart below in that order: saved, cancelled,
        // and otherwise an error.
        saved = ExportCsv(path, &error, progress, &cancelled);
    });
    // With a test chosen a second file with the class's figures is written beside the first, so
    // the message names both.
    if (saved && !Filter().testSha256.isEmpty())
        statusBar()->showMessage(
            QStringLiteral("Записаны файлы %1 и %2 (итоги класса)").arg(path, CsvExport::FiguresPath(path)),
            10000);
    else if (saved)
        statusBar()->showMessage(QStringLiteral("Записан файл %1").arg(path), 10000);
    else if (cancelled)
        statusBar()->showMessage(QStringLiteral("Экспорт в CSV отменён; файл не записан."), 10000);
    else
        ShowError(error);
}

void JournalWindow::AskExportGrid()
{
    if (m_state.kind != JournalState::Ready)
        return;
    QString error;
    if (Filter().testSha256.isEmpty()) {
        // Called with no path just for the reason it puts in `error`, so the words of the refusal
        // are kept in one place. Its result is not used.
        ExportGrid(QString(), &error);
        QMessageBox::information(this, windowTitle(), error);
        return;
    }
    SaveAs(QStringLiteral("Экспорт ответов учеников в CSV"), QStringLiteral("ответы"), QStringLiteral("csv"),
        QStringLiteral("Таблица CSV (*.csv)"),
        [this](const QString &path, QString *why) { return ExportGrid(path, why); });
}

// For short jobs: `save` runs directly, with no progress dialog and no way to cancel. The CSV
// export and the PDF of the list go through WithProgress instead.
void JournalWindow::SaveAs(const QString &title, const QString &kind, const QString &suffix,
    const QString &types, const std::function<bool(const QString &, QString *)> &save)
{
    const QString path = QFileDialog::getSaveFileName(this, title, DefaultName(kind, suffix), types);
    if (path.isEmpty())
        return;
    QString error;
    if (save(path, &error))
        statusBar()->showMessage(QStringLiteral("Записан файл %1").arg(path), 10000);
    else
        ShowError(error);
}

void JournalWindow::AskSavePdf()
{
    if (m_state.kind != JournalState::Ready)
        return;
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить в PDF"),
        DefaultName(QStringLiteral("журнал"), QStringLiteral("pdf")), QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    SavePdfShowing(path);
}

ListPrinter::Outcome JournalWindow::PrintWith(const QString &title, const PrintJob &job)
{
    QString error;
    // Starts as Failed, so that a report that could not be built, when the job never runs, ends in
    // the same error box as a failed job.
    ListPrinter::Outcome outcome = ListPrinter::Outcome::Failed;
    if (const std::optional<JournalReport> report = Report(&error)) {
        const TestNames names = TestNamesNow();
        WithProgress(title,
            [&](const ListPrinter::Progress &progress) { outcome = job(*report, names, &error, progress); });
    }
    if (outcome == ListPrinter::Outcome::Failed)
        ShowError(error);
    return outcome;
}

void JournalWindow::SavePdfShowing(const QString &path)
{
    const ListPrinter::Outcome outcome = PrintWith(QStringLiteral("Сохранение в PDF…"),
        [&](const JournalReport &report, const TestNames &names, QString *error,
            const ListPrinter::Progress &progress) {
            return ListPrinter::SavePdf(
                path, Database(), Filter(), report, names, error, progress, ListOrder());
        });
    // Nothing is said here of a failure, because PrintWith has already shown it.
    if (outcome == ListPrinter::Outcome::Done)
        statusBar()->showMessage(QStringLiteral("Записан файл %1").arg(path), 10000);
    else if (outcome == ListPrinter::Outcome::Cancelled)
        statusBar()->showMessage(QStringLiteral("Сохранение в PDF отменено; файл не записан."), 10000);
}

void JournalWindow::AskPrint()
{
    if (m_state.kind != JournalState::Ready)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const ListPrinter::Outcome outcome = PrintWith(QStringLiteral("Печать…"),
        [&](const JournalReport &report, const TestNames &names, QString *error,
            const ListPrinter::Progress &progress) {
            // The printer is captured by reference, which holds because PrintWith returns only
            // after the job has run.
            return ListPrinter::Print(
                printer, Database(), Filter(), report, names, error, progress, ListOrder());
        });
    if (outcome == ListPrinter::Outcome::Cancelled)
        statusBar()->showMessage(QStringLiteral("Печать отменена."), 10000);
}

bool JournalWindow::JoinVersions(const QString &other, bool joined, QString *error)
{
    const QString chosen = Filter().testSha256;
    if (m_state.kind != JournalState::Ready || chosen.isEmpty()) {
        if (error)
            *error = ChooseTestForVersions;
        return false;
    }
    QSqlDatabase db = Database();
    if (!TestJoins::Save(db, chosen, other, joined, error))
        return false;
    // The filter bar reads the joins while filling its choices, so it is filled again before the
    // filter is applied. It gives no signal meanwhile, and without ApplyFilter the list would keep
    // the old set of versions.
    m_filters->FillChoices(db);
    ApplyFilter();
    return true;
}

QMenu *JournalWindow::VersionsMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const QString chosen = Filter().testSha256;
    QAction *join = menu->addAction(QStringLiteral("Это версия теста…"), this, [this] { AskVersionOf(); });
    // The first item of the box is not a test. With one test the box has 2 items and there is
    // nothing to join; with two tests it has 3, and the command is enabled.
    join->setEnabled(!chosen.isEmpty() && m_filters->TestBox()->count() > 2);
    if (chosen.isEmpty())
        return menu;
    const TestNames names = TestNamesNow();
    // Only the joins made directly with the chosen test are offered, as those are the ones that
    // can be taken apart from here. `other` is captured by value, since the action is triggered
    // after the loop has ended.
    for (const QString &other : m_filters->Joins().Direct(chosen)) {
        menu->addAction(QStringLiteral("Не версия теста «%1»").arg(names.Of(other)), this, [this, other] {
            QString error;
            if (!JoinVersions(other, false, &error))
                ShowError(error);
        });
    }
    return menu;
}

void JournalWindow::AskVersionOf()
{
    const QString chosen = Filter().testSha256;
    if (m_state.kind != JournalState::Ready || chosen.isEmpty()) {
        ShowError(ChooseTestForVersions);
        return;
    }
    // The two lists grow together, so the place of a label in one gives its hash in the other.
    // Item 0 and the chosen test itself are left out of both.
    QStringList labels;
    QStringList hashes;
    for (int item = 1; item < m_filters->TestBox()->count(); ++item) {
        const QString sha256 = m_filters->TestBox()->itemData(item).toString();
        if (sha256 != chosen) {
            labels << m_filters->TestBox()->itemText(item);
            hashes << sha256;
        }
    }
    if (labels.isEmpty()) {
        ShowError(QStringLiteral("В журнале нет попыток других тестов: отмечать версией нечего."));
        return;
    }
    bool ok = false;
    const QString label = QInputDialog::getItem(this, QStringLiteral("Это версия теста"),
        QStringLiteral("Попытки выбранного теста и этого будут считаться вместе, как попытки одного теста:"),
        labels, 0, false, &ok);
    if (!ok || !labels.contains(label))
        return;
    QString error;
    if (!JoinVersions(hashes[labels.indexOf(label)], true, &error))
        ShowError(error);
}

void JournalWindow::AskTestFolder()
{
    if (!m_catalog)
        return;
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Папка с файлами тестов"));
    if (folder.isEmpty())
        return;
    // The files join the catalog even if no journal is shown; the next OpenJournal then uses them
    // through NameTests. With a journal shown, the same three steps as in OpenJournal follow: name
    // the tests, fill the choices, apply the filter.
    const int added = m_catalog->AddFolder(folder);
    statusBar()->showMessage(QStringLiteral("Найдено файлов тестов: %1").arg(added), 10000);
    if (m_state.kind == JournalState::Ready) {
        NameTests();
        m_filters->FillChoices(Database());
        ApplyFilter();
    }
}
