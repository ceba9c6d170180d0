#include "viewer/window/JournalWindow.h"

#include "viewer/core/AnswerGrid.h"
#include "viewer/core/AttemptsQuery.h"
#include "viewer/core/CsvWriter.h"
#include "viewer/core/JournalReport.h"
#include "viewer/window/ListPrinter.h"
#include "viewer/window/PasswordDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <climits>

namespace {

// The pages of the stack, in order.
enum Page { JournalPage, MessagePage };

int Counter = 0;

} // namespace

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
    m_pages->addWidget(content);
    m_pages->addWidget(BuildMessagePage());

    BuildMenus();
    // Room for the ten bars of a ten-question test above the table of its questions.
    resize(1000, 720);

    m_poll = new QTimer(this);
    m_poll->setInterval(PollInterval);
    connect(m_poll, &QTimer::timeout, this, [this] {
        if (isVisible())
            Poll();
    });
    m_poll->start();
    qApp->installEventFilter(this);
}

JournalWindow::~JournalWindow()
{
    qApp->removeEventFilter(this);
    CloseJournal();
}

bool JournalWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A line edit takes Ctrl+E (the end of the line) and other keys for itself before the window's
    // shortcuts see them; left unaccepted here, the key goes to the window's command.
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this) {
        const QKeySequence key(static_cast<QKeyEvent *>(event)->keyCombination());
        for (const QAction *command : std::as_const(m_commands)) {
            if (command->isEnabled() && command->shortcuts().contains(key)) {
                event->ignore();
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

QWidget *JournalWindow::BuildMessagePage()
{
    auto *page = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(page);
    m_message = new QLabel(page);
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText); // a server's words may quote what a row holds
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = m_message->font();
    font.setPointSizeF(font.pointSizeF() * 1.2);
    m_message->setFont(font);
    auto *retry = new QPushButton(QStringLiteral("Открыть журнал снова"), page);
    connect(retry, &QPushButton::clicked, this, [this] { OpenJournal(); });
    layout->addStretch();
    layout->addWidget(m_message);
    layout->addWidget(retry, 0, Qt::AlignHCenter);
    layout->addStretch();
    return page;
}

void JournalWindow::BuildMenus()
{
    QMenu *journal = menuBar()->addMenu(QStringLiteral("&Журнал"));
    m_commands << journal->addAction(
        QStringLiteral("&Обновить"), QKeySequence::Refresh, this, [this] { OpenJournal(); });
    journal->addAction(
        QStringLiteral("Найти &файлы тестов в папке…"), QKeySequence(), this, [this] { AskTestFolder(); });
    journal->addSeparator();
    m_commands << journal->addAction(QStringLiteral("&Экспорт в CSV…"), QKeySequence(Qt::CTRL | Qt::Key_E),
        this, [this] { AskExportCsv(); });
    journal->addAction(QStringLiteral("Экспорт &ответов учеников в CSV…"), QKeySequence(), this,
        [this] { AskExportGrid(); });
    m_commands << journal->addAction(
        QStringLiteral("&Печать…"), QKeySequence::Print, this, [this] { AskPrint(); });
    journal->addAction(QStringLiteral("Сохранить в &PDF…"), QKeySequence(), this, [this] { AskSavePdf(); });
    journal->addSeparator();
    // Ctrl+Q on every system: Qt's standard key for quitting has none on Windows.
    m_commands << journal->addAction(
        QStringLiteral("&Выход"), QKeySequence(Qt::CTRL | Qt::Key_Q), this, [this] { close(); });
}

QSqlDatabase JournalWindow::Database() const
{
    return QSqlDatabase::database(m_connection, false);
}

// The model lets go of the connection first, so that no query keeps it open.
void JournalWindow::CloseJournal()
{
    m_attempts->Model()->Clear();
    Database().close();
    QSqlDatabase::removeDatabase(m_connection);
}

bool JournalWindow::ShowsMessage() const
{
    return m_pages->currentIndex() == MessagePage;
}

void JournalWindow::ShowMessage(const QString &text)
{
    m_message->setText(text);
    m_message->setAccessibleName(text);
    m_pages->setCurrentIndex(MessagePage);
}

void JournalWindow::OpenJournal()
{
    CloseJournal();
    m_state = JournalAccess::Open(m_journalUri, m_connection, m_places);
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
            CloseJournal();
            m_state = JournalAccess::OpenUri(uri, m_connection);
            if (m_state.kind == JournalState::CannotOpen)
                m_password.clear();
        }
    }
    setWindowTitle(m_state.where.isEmpty() ? QStringLiteral("Журнал результатов")
                                           : QStringLiteral("Журнал результатов — %1").arg(m_state.where));
    if (m_state.kind != JournalState::Ready) {
        ShowMessage(m_state.message);
        return;
    }
    m_attempts->Model()->SetDatabase(Database());
    NameTests();
    m_filters->FillChoices(Database());
    m_pages->setCurrentIndex(JournalPage);
    ApplyFilter();
}

void JournalWindow::ApplyFilter()
{
    if (m_state.kind != JournalState::Ready)
        return;
    if (!m_attempts->Show(Filter())) {
        ShowMessage(m_attempts->Model()->Error());
        return;
    }
    RefreshQuestions();
}

void JournalWindow::RefreshQuestions()
{
    if (m_tabs->currentWidget() == m_questions && m_state.kind == JournalState::Ready)
        m_questions->Show(Database(), Filter(), m_catalog);
}

void JournalWindow::NameTests()
{
    QSqlDatabase db = Database();
    QString error;
    if (m_catalog) {
        m_catalog->StoreKeys(db, m_state.where, &error);
        m_catalog->SetJournalNames(TestNames::Load(db));
    }
    m_attempts->Model()->SetTestNames(TestNamesNow());
    if (!error.isEmpty())
        statusBar()->showMessage(error, 10000);
}

TestNames JournalWindow::TestNamesNow() const
{
    return m_catalog ? m_catalog->Names() : TestNames::Load(Database());
}

std::optional<JournalReport> JournalWindow::Report(QString *error) const
{
    const JournalFilter filter = Filter();
    return JournalReport::Build(Database(), filter, m_questions->Basis(), TestNamesNow(),
        m_catalog ? m_catalog->Find(filter.testSha256) : nullptr, error);
}

bool JournalWindow::ExportCsv(
    const QString &path, QString *error, const std::function<bool(qint64)> &progress, bool *cancelled) const
{
    CsvWriter csv;
    const TestNames names = TestNamesNow();
    qint64 rows = 0;
    bool stopped = false;
    if (!AttemptsQuery::ForEachWhile(
            Database(), Filter(),
            [&](const AttemptRow &row) {
                csv.Add(row);
                stopped = progress && ++rows % 500 == 0 && !progress(rows);
                return !stopped;
            },
            error, &names))
        return false;
    if (cancelled)
        *cancelled = stopped;
    if (stopped)
        return false;
    // With a test chosen the class's figures follow the attempts, after an empty line.
    if (!Filter().testSha256.isEmpty()) {
        const auto figures = ClassFigures::Load(Database(), Filter(), m_questions->Basis(), error);
        if (!figures)
            return false;
        ReportTable table = JournalReport::FiguresTable(*figures);
        table.title = QStringLiteral("%1: «%2»").arg(table.title, names.Of(Filter().testSha256));
        csv.AddSection(table);
    }
    QString reason;
    if (csv.Save(path, &reason))
        return true;
    if (error)
        *error = QStringLiteral("Не удалось записать файл «%1»: %2").arg(path, reason);
    return false;
}

bool JournalWindow::ExportGrid(const QString &path, QString *error) const
{
    const JournalFilter filter = Filter();
    if (filter.testSha256.isEmpty()) {
        if (error)
            *error = QStringLiteral(
                "Выберите тест в списке «Тест»: таблица ответов строится по вопросам одного теста.");
        return false;
    }
    const TestFileInfo *file = m_catalog ? m_catalog->Find(filter.testSha256) : nullptr;
    const auto grid = AnswerGrid::Load(Database(), filter, m_questions->Basis(),
        file ? std::optional<int>(static_cast<int>(file->questions.size())) : std::nullopt, error);
    if (!grid)
        return false;
    const QByteArray bytes = grid->Csv();
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit())
        return true;
    if (error)
        *error = QStringLiteral("Не удалось записать файл «%1»: %2").arg(path, out.errorString());
    return false;
}

bool JournalWindow::SavePdf(const QString &path, QString *error) const
{
    const std::optional<JournalReport> report = Report(error);
    return report
        && ListPrinter::SavePdf(path, Database(), Filter(), *report, TestNamesNow(), error)
        == ListPrinter::Outcome::Done;
}

void JournalWindow::Poll()
{
    if (m_busy || m_state.kind != JournalState::Ready || ShowsMessage())
        return;
    m_attempts->Reload();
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
    if (!total)
        total = AttemptsQuery::Count(Database(), Filter());
    QProgressDialog progress(label, QStringLiteral("Отмена"), 0,
        static_cast<int>(std::min<qint64>(total.value_or(0), INT_MAX)), this);
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    progress.setAutoReset(false);
    progress.setValue(0);
    m_busy = true;
    job([&progress](qint64 rows) {
        progress.setValue(static_cast<int>(std::min<qint64>(rows, progress.maximum())));
        return !progress.wasCanceled();
    });
    m_busy = false;
}

void JournalWindow::AskExportCsv()
{
    if (m_state.kind != JournalState::Ready)
        return;
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Экспорт в CSV"),
        QStringLiteral("журнал.csv"), QStringLiteral("Таблица CSV (*.csv)"));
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
        saved = ExportCsv(path, &error, progress, &cancelled);
    });
    if (saved)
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
        ExportGrid(QString(), &error);
        QMessageBox::information(this, windowTitle(), error);
        return;
    }
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Экспорт ответов учеников в CSV"),
        QStringLiteral("ответы.csv"), QStringLiteral("Таблица CSV (*.csv)"));
    if (path.isEmpty())
        return;
    if (ExportGrid(path, &error))
        statusBar()->showMessage(QStringLiteral("Записан файл %1").arg(path), 10000);
    else
        QMessageBox::critical(this, windowTitle(), error);
}

void JournalWindow::AskSavePdf()
{
    if (m_state.kind != JournalState::Ready)
        return;
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Сохранить в PDF"), QStringLiteral("журнал.pdf"), QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    SavePdfShowing(path);
}

void JournalWindow::SavePdfShowing(const QString &path)
{
    QString error;
    const std::optional<JournalReport> report = Report(&error);
    if (!report) {
        ShowError(error);
        return;
    }
    const TestNames names = TestNamesNow();
    ListPrinter::Outcome outcome = ListPrinter::Outcome::Failed;
    WithProgress(QStringLiteral("Сохранение в PDF…"), [&](const std::function<bool(qint64)> &progress) {
        outcome = ListPrinter::SavePdf(path, Database(), Filter(), *report, names, &error, progress);
    });
    switch (outcome) {
    case ListPrinter::Outcome::Done:
        statusBar()->showMessage(QStringLiteral("Записан файл %1").arg(path), 10000);
        break;
    case ListPrinter::Outcome::Cancelled:
        statusBar()->showMessage(QStringLiteral("Сохранение в PDF отменено; файл не записан."), 10000);
        break;
    case ListPrinter::Outcome::Failed:
        ShowError(error);
        break;
    }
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
    QString error;
    const std::optional<JournalReport> report = Report(&error);
    if (!report) {
        ShowError(error);
        return;
    }
    const TestNames names = TestNamesNow();
    ListPrinter::Outcome outcome = ListPrinter::Outcome::Failed;
    WithProgress(QStringLiteral("Печать…"), [&](const std::function<bool(qint64)> &progress) {
        outcome = ListPrinter::Print(printer, Database(), Filter(), *report, names, &error, progress);
    });
    if (outcome == ListPrinter::Outcome::Failed)
        ShowError(error);
    else if (outcome == ListPrinter::Outcome::Cancelled)
        statusBar()->showMessage(QStringLiteral("Печать отменена."), 10000);
}

void JournalWindow::AskTestFolder()
{
    if (!m_catalog)
        return;
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Папка с файлами тестов"));
    if (folder.isEmpty())
        return;
    const int added = m_catalog->AddFolder(folder);
    statusBar()->showMessage(QStringLiteral("Найдено файлов тестов: %1").arg(added), 10000);
    if (m_state.kind == JournalState::Ready) {
        NameTests();
        m_filters->FillChoices(Database());
        ApplyFilter();
    }
}
