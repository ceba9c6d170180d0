#include "viewer/window/JournalWindow.h"

#include "viewer/core/AttemptColumns.h"
#include "viewer/core/AttemptsQuery.h"
#include "viewer/core/CsvWriter.h"
#include "viewer/window/ListPrinter.h"
#include "viewer/window/MarksChart.h"
#include "viewer/window/QuestionChart.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The first day a date box offers; showing it means "no limit".
const QDate NoDate(2000, 1, 1);
const QColor RetakeColor(0xFF, 0xF3, 0xCD);

// Every attempt of a student who took the same test more than once is tinted, so that retakes show at once.
class RetakeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.data(AttemptsModel::RetakeRole).toBool())
            option->backgroundBrush = RetakeColor;
    }
};

QDateEdit *DateBox(QWidget *parent, const QString &name)
{
    auto *box = new QDateEdit(parent);
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    box->setMinimumDate(NoDate);
    box->setSpecialValueText(QStringLiteral("—"));
    box->setDate(NoDate);
    box->setAccessibleName(name);
    return box;
}

QLabel *Caption(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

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
    contentLayout->addWidget(BuildFilters());
    m_tabs = new QTabWidget(content);
    contentLayout->addWidget(m_tabs, 1);

    auto *attemptsPage = new QWidget(m_tabs);
    auto *attemptsLayout = new QVBoxLayout(attemptsPage);
    m_model = new AttemptsModel(this);
    m_table = new QTableView(attemptsPage);
    m_table->setModel(m_model);
    m_table->setItemDelegate(new RetakeDelegate(m_table));
    m_table->setSortingEnabled(true);
    m_table->horizontalHeader()->setSortIndicator(AttemptColumns::Time, Qt::DescendingOrder);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->setAccessibleName(QStringLiteral("Попытки"));
    const QList<int> widths = {120, 200, 60, 70, 70, 60, 80, 100, 70};
    for (int column = 0; column < widths.size(); ++column)
        m_table->setColumnWidth(column, widths[column]);
    attemptsLayout->addWidget(m_table, 1);
    m_status = new QLabel(attemptsPage);
    m_status->setWordWrap(true);
    attemptsLayout->addWidget(m_status);
    m_tabs->addTab(attemptsPage, QStringLiteral("Попытки"));
    m_tabs->addTab(BuildQuestionsPage(), QStringLiteral("Вопросы"));
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { RefreshQuestions(); });
    m_pages->addWidget(content);

    auto *messagePage = new QWidget(m_pages);
    auto *messageLayout = new QVBoxLayout(messagePage);
    m_message = new QLabel(messagePage);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = m_message->font();
    font.setPointSizeF(font.pointSizeF() * 1.2);
    m_message->setFont(font);
    m_retry = new QPushButton(QStringLiteral("Открыть журнал снова"), messagePage);
    connect(m_retry, &QPushButton::clicked, this, [this] { OpenJournal(); });
    messageLayout->addStretch();
    messageLayout->addWidget(m_message);
    messageLayout->addWidget(m_retry, 0, Qt::AlignHCenter);
    messageLayout->addStretch();
    m_pages->addWidget(messagePage);

    BuildMenus();
    resize(980, 640);
}

JournalWindow::~JournalWindow()
{
    m_model->Clear();
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

QWidget *JournalWindow::BuildFilters()
{
    auto *filters = new QWidget(this);
    auto *layout = new QHBoxLayout(filters);
    layout->setContentsMargins(0, 0, 0, 0);
    m_classBox = new QComboBox(filters);
    m_classBox->setAccessibleName(QStringLiteral("Класс"));
    m_classBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_testBox = new QComboBox(filters);
    m_testBox->setAccessibleName(QStringLiteral("Тест"));
    m_testBox->setMinimumContentsLength(24);
    m_testBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_from = DateBox(filters, QStringLiteral("С даты"));
    m_to = DateBox(filters, QStringLiteral("По дату"));
    m_search = new QLineEdit(filters);
    m_search->setPlaceholderText(QStringLiteral("часть фамилии или имени"));
    m_search->setAccessibleName(QStringLiteral("Поиск ученика"));
    m_search->setClearButtonEnabled(true);
    auto *reset = new QPushButton(QStringLiteral("Сбросить"), filters);

    layout->addWidget(Caption(QStringLiteral("&Класс:"), m_classBox, filters));
    layout->addWidget(m_classBox);
    layout->addWidget(Caption(QStringLiteral("&Тест:"), m_testBox, filters));
    layout->addWidget(m_testBox, 1);
    layout->addWidget(Caption(QStringLiteral("&С:"), m_from, filters));
    layout->addWidget(m_from);
    layout->addWidget(Caption(QStringLiteral("п&о:"), m_to, filters));
    layout->addWidget(m_to);
    layout->addWidget(Caption(QStringLiteral("&Ученик:"), m_search, filters));
    layout->addWidget(m_search, 1);
    layout->addWidget(reset);

    const auto apply = [this] { ApplyFilter(); };
    connect(m_classBox, &QComboBox::currentIndexChanged, this, apply);
    connect(m_testBox, &QComboBox::currentIndexChanged, this, apply);
    connect(m_from, &QDateEdit::dateChanged, this, apply);
    connect(m_to, &QDateEdit::dateChanged, this, apply);
    connect(m_search, &QLineEdit::textChanged, this, apply);
    connect(reset, &QPushButton::clicked, this, [this] { ResetFilter(); });
    return filters;
}

QWidget *JournalWindow::BuildQuestionsPage()
{
    auto *page = new QWidget(m_tabs);
    auto *layout = new QVBoxLayout(page);
    m_questionNote = new QLabel(page);
    m_questionNote->setWordWrap(true);
    layout->addWidget(m_questionNote);

    m_questionContent = new QWidget(page);
    auto *contentLayout = new QVBoxLayout(m_questionContent);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    auto *charts = new QGridLayout;
    m_questionChart = new QuestionChart(m_questionContent);
    auto *scroll = new QScrollArea(m_questionContent);
    scroll->setWidget(m_questionChart);
    scroll->setWidgetResizable(true);
    scroll->setMinimumHeight(120);
    m_marksChart = new MarksChart(m_questionContent);
    charts->addWidget(new QLabel(m_questionChart->accessibleName(), m_questionContent), 0, 0);
    charts->addWidget(new QLabel(m_marksChart->accessibleName(), m_questionContent), 0, 1);
    charts->addWidget(scroll, 1, 0);
    charts->addWidget(m_marksChart, 1, 1);
    charts->setColumnStretch(0, 3);
    charts->setColumnStretch(1, 1);
    contentLayout->addLayout(charts, 2);

    m_questionTable = new QTableWidget(0, 4, m_questionContent);
    m_questionTable->setHorizontalHeaderLabels({QStringLiteral("№"), QStringLiteral("Вопрос"),
        QStringLiteral("Верно"), QStringLiteral("Как выбирали варианты")});
    m_questionTable->setAccessibleName(QStringLiteral("Вопросы теста"));
    m_questionTable->verticalHeader()->hide();
    m_questionTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_questionTable->setWordWrap(true);
    m_questionTable->setColumnWidth(0, 40);
    m_questionTable->setColumnWidth(1, 300);
    m_questionTable->setColumnWidth(2, 110);
    m_questionTable->horizontalHeader()->setStretchLastSection(true);
    contentLayout->addWidget(m_questionTable, 3);
    layout->addWidget(m_questionContent, 1);
    return page;
}

void JournalWindow::BuildMenus()
{
    QMenu *journal = menuBar()->addMenu(QStringLiteral("&Журнал"));
    journal->addAction(QStringLiteral("&Обновить"), QKeySequence::Refresh, this, [this] { OpenJournal(); });
    journal->addAction(
        QStringLiteral("Найти &файлы тестов в папке…"), QKeySequence(), this, [this] { AskTestFolder(); });
    journal->addSeparator();
    journal->addAction(QStringLiteral("&Экспорт в CSV…"), QKeySequence(Qt::CTRL | Qt::Key_E), this,
        [this] { AskExportCsv(); });
    journal->addAction(QStringLiteral("&Печать…"), QKeySequence::Print, this, [this] { AskPrint(); });
    journal->addAction(QStringLiteral("Сохранить в &PDF…"), QKeySequence(), this, [this] { AskSavePdf(); });
    journal->addSeparator();
    journal->addAction(QStringLiteral("&Выход"), QKeySequence::Quit, this, [this] { close(); });
}

bool JournalWindow::ShowsMessage() const
{
    return m_pages->currentIndex() == 1;
}

void JournalWindow::ShowMessage(const QString &text)
{
    m_message->setText(text);
    m_message->setAccessibleName(text);
    m_pages->setCurrentIndex(1);
}

void JournalWindow::OpenJournal()
{
    m_model->Clear();
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
    m_state = JournalAccess::Open(m_journalUri, m_connection);
    setWindowTitle(m_state.where.isEmpty() ? QStringLiteral("Журнал результатов")
                                           : QStringLiteral("Журнал результатов — %1").arg(m_state.where));
    if (m_state.kind != JournalState::Ready) {
        ShowMessage(m_state.message);
        return;
    }
    m_model->SetDatabase(QSqlDatabase::database(m_connection, false));
    FillChoices();
    m_pages->setCurrentIndex(0);
    ApplyFilter();
}

void JournalWindow::FillChoices()
{
    m_filling = true;
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const QVariant chosenClass = m_classBox->currentData();
    const QVariant chosenTest = m_testBox->currentData();
    m_classBox->clear();
    m_classBox->addItem(QStringLiteral("все классы"));
    QSqlQuery classes(db);
    classes.setForwardOnly(true);
    if (classes.exec(QStringLiteral("SELECT DISTINCT \"class\" FROM attempts ORDER BY 1"))) {
        while (classes.next()) {
            const QString name = classes.value(0).toString();
            m_classBox->addItem(name.isEmpty() ? QStringLiteral("(класс не указан)") : name, name);
        }
    }
    m_testBox->clear();
    m_testBox->addItem(QStringLiteral("все тесты"));
    QSqlQuery tests(db);
    tests.setForwardOnly(true);
    if (tests.exec(QStringLiteral("SELECT test_sha256, COUNT(*), MAX(started_at) FROM attempts "
                                  "GROUP BY test_sha256 ORDER BY 3 DESC"))) {
        while (tests.next()) {
            const QString sha = tests.value(0).toString();
            m_testBox->addItem(
                QStringLiteral("%1 — попыток: %2").arg(TestLabel(sha)).arg(tests.value(1).toLongLong()), sha);
        }
    }
    m_classBox->setCurrentIndex(std::max(0, m_classBox->findData(chosenClass)));
    m_testBox->setCurrentIndex(std::max(0, m_testBox->findData(chosenTest)));
    // With a single test in the journal its questions need no choice first.
    if (m_testBox->count() == 2 && !chosenTest.isValid())
        m_testBox->setCurrentIndex(1);
    m_filling = false;
}

QString JournalWindow::TestLabel(const QString &sha256) const
{
    return m_catalog ? m_catalog->Label(sha256) : TestCatalog::ShortHash(sha256);
}

JournalFilter JournalWindow::Filter() const
{
    JournalFilter filter;
    if (m_classBox->currentIndex() > 0)
        filter.className = m_classBox->currentData().toString();
    if (m_testBox->currentIndex() > 0)
        filter.testSha256 = m_testBox->currentData().toString();
    if (m_from->date() != NoDate)
        filter.from = m_from->date();
    if (m_to->date() != NoDate)
        filter.to = m_to->date();
    filter.nameSearch = m_search->text();
    return filter;
}

QString JournalWindow::FilterTitle() const
{
    const JournalFilter filter = Filter();
    QStringList parts;
    if (filter.className)
        parts << QStringLiteral("класс %1").arg(m_classBox->currentText());
    if (!filter.testSha256.isEmpty())
        parts << TestLabel(filter.testSha256);
    if (filter.from.isValid())
        parts << QStringLiteral("с %1").arg(filter.from.toString(QStringLiteral("dd.MM.yyyy")));
    if (filter.to.isValid())
        parts << QStringLiteral("по %1").arg(filter.to.toString(QStringLiteral("dd.MM.yyyy")));
    if (!filter.nameSearch.trimmed().isEmpty())
        parts << QStringLiteral("ученик «%1»").arg(filter.nameSearch.trimmed());
    return QStringLiteral("Журнал результатов: ")
        + (parts.isEmpty() ? QStringLiteral("все попытки") : parts.join(QStringLiteral(", ")));
}

void JournalWindow::ApplyFilter()
{
    if (m_filling || m_state.kind != JournalState::Ready)
        return;
    if (!m_model->SetFilter(Filter())) {
        ShowMessage(m_model->Error());
        return;
    }
    UpdateStatus();
    RefreshQuestions();
}

void JournalWindow::ResetFilter()
{
    m_filling = true;
    m_classBox->setCurrentIndex(0);
    m_testBox->setCurrentIndex(0);
    m_from->setDate(NoDate);
    m_to->setDate(NoDate);
    m_search->clear();
    m_filling = false;
    ApplyFilter();
}

void JournalWindow::UpdateStatus()
{
    const std::optional<qint64> total = m_model->Total();
    QString text
        = QStringLiteral("Найдено попыток: %1.").arg(total ? QString::number(*total) : QStringLiteral("?"));
    text += QStringLiteral(
        " Повторные попытки одного ученика по одному тесту выделены цветом и пронумерованы в "
        "столбце «Попытка».");
    m_status->setText(text);
}

void JournalWindow::RefreshQuestions()
{
    if (m_tabs->currentIndex() != 1 || m_state.kind != JournalState::Ready)
        return;
    const JournalFilter filter = Filter();
    if (filter.testSha256.isEmpty()) {
        m_questionNote->setText(
            QStringLiteral("Выберите тест в списке «Тест», чтобы увидеть, как ответили на "
                           "каждый его вопрос."));
        m_questionContent->hide();
        return;
    }
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QString error;
    const auto stats = QuestionStats::Load(db, filter, &error);
    const auto marks = stats ? QuestionStats::LoadMarks(db, filter, &error) : std::nullopt;
    if (!stats || !marks) {
        m_questionNote->setText(error);
        m_questionContent->hide();
        return;
    }
    m_questionContent->show();
    m_questionChart->SetStats(*stats);
    m_marksChart->SetMarks(*marks);

    const TestFileInfo *file = m_catalog ? m_catalog->Find(filter.testSha256) : nullptr;
    const QuestionStat *hardest = nullptr;
    for (const QuestionStat &stat : *stats) {
        if (stat.answered > 0 && (!hardest || stat.ShareRight() < hardest->ShareRight()))
            hardest = &stat;
    }
    QString note = file
        ? QStringLiteral("Тест из файла %1/%2.")
              .arg(QFileInfo(file->path).dir().dirName(), QFileInfo(file->path).fileName())
        : QStringLiteral("Файла этого теста здесь нет (%1): вопросы показаны номерами. Укажите папку "
                         "с тестами в меню «Журнал».")
              .arg(TestCatalog::ShortHash(filter.testSha256));
    if (hardest)
        note += QStringLiteral(" Труднее всего оказался вопрос %1: верно %2.")
                    .arg(hardest->number)
                    .arg(QuestionStats::ShareText(hardest->ShareRight()));
    m_questionNote->setText(note);

    m_questionTable->setRowCount(static_cast<int>(stats->size()));
    for (int row = 0; row < static_cast<int>(stats->size()); ++row) {
        const QuestionStat &stat = (*stats)[static_cast<std::size_t>(row)];
        const TestFileInfo::Question *question
            = file && stat.number >= 1 && stat.number <= static_cast<int>(file->questions.size())
            ? &file->questions[static_cast<std::size_t>(stat.number - 1)]
            : nullptr;
        QStringList choices;
        int options = question ? static_cast<int>(question->options.size()) : 0;
        if (!stat.chosen.empty())
            options = std::max(options, stat.chosen.rbegin()->first + 1);
        for (int option = 0; option < options; ++option) {
            const auto found = stat.chosen.find(option);
            const int count = found == stat.chosen.end() ? 0 : found->second;
            QString text = QStringLiteral("%1) ").arg(option + 1);
            if (question && option < question->options.size())
                text += question->options[option] + QStringLiteral(" — ");
            text += QString::number(count);
            if (option == stat.correctOption)
                text += QStringLiteral(" (верный)");
            if (stat.IsMostChosenWrong(option))
                text += QStringLiteral(" ← чаще всего выбранный неверный");
            choices << text;
        }
        if (const auto none = stat.chosen.find(-1); none != stat.chosen.end())
            choices << QStringLiteral("без ответа — %1").arg(none->second)
                    + (stat.correctOption == -1 ? QStringLiteral(" (верно: у вопроса нет верного варианта)")
                                                : QString());
        const QStringList cells = {QString::number(stat.number),
            question ? question->text : QStringLiteral("вопрос %1").arg(stat.number),
            QStringLiteral("%1 (%2 из %3)")
                .arg(QuestionStats::ShareText(stat.ShareRight()))
                .arg(stat.right)
                .arg(stat.answered),
            choices.join(QLatin1Char('\n'))};
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells[column]);
            if (column == 3 && stat.ShareRight() < 0.5) // the questions that the red bars show
                item->setBackground(RetakeColor);
            if (column == 1 && question)
                item->setToolTip(question->text);
            m_questionTable->setItem(row, column, item);
        }
    }
    m_questionTable->resizeRowsToContents();
}

bool JournalWindow::ExportCsv(const QString &path, QString *error) const
{
    CsvWriter csv;
    if (!AttemptsQuery::ForEach(
            QSqlDatabase::database(m_connection, false), Filter(),
            [&csv](const AttemptRow &row) { csv.Add(row); }, error))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(csv.Bytes()) != csv.Bytes().size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Не удалось записать файл «%1»: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool JournalWindow::SavePdf(const QString &path, QString *error) const
{
    return ListPrinter::SavePdf(
        path, QSqlDatabase::database(m_connection, false), Filter(), FilterTitle(), error);
}

void JournalWindow::AskExportCsv()
{
    if (m_state.kind != JournalState::Ready)
        return;
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Экспорт в CSV"),
        QStringLiteral("журнал.csv"), QStringLiteral("Таблица CSV (*.csv)"));
    if (path.isEmpty())
        return;
    QString error;
    if (ExportCsv(path, &error))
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
    QString error;
    if (SavePdf(path, &error))
        statusBar()->showMessage(QStringLiteral("Записан файл %1").arg(path), 10000);
    else
        QMessageBox::critical(this, windowTitle(), error);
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
    if (!ListPrinter::Print(
            printer, QSqlDatabase::database(m_connection, false), Filter(), FilterTitle(), &error))
        QMessageBox::critical(this, windowTitle(), error);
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
        FillChoices();
        RefreshQuestions();
    }
}
