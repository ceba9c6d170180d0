/*
 * Shows how a class did on one test: summary figures, two charts, a table of questions and
 * remarks. Show does the work: it keeps its arguments, loads the figures from the database and
 * fills the widgets once the required loads have succeeded; otherwise ShowNote hides the content
 * and leaves a message. A change in the basis box runs Show again with the kept arguments, so the
 * catalog, held as a pointer, has to live as long as the page may use it.
 */
#include "viewer/window/QuestionsPage.h"

#include "viewer/core/QuestionPower.h"
#include "viewer/core/QuestionStats.h"
#include "viewer/core/QuestionTexts.h"
#include "viewer/core/RosterFigures.h"
#include "viewer/core/TestCatalog.h"
#include "viewer/core/TestVersions.h"
#include "viewer/window/MarksChart.h"
#include "viewer/window/QuestionChart.h"
#include "viewer/window/RetakeDelegate.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

QuestionsPage::QuestionsPage(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    m_note = new QLabel(this);
    m_note->setWordWrap(true);
    m_note->setTextFormat(Qt::PlainText); // it quotes the journal: a forged hash is no markup
    layout->addWidget(m_note);

    // Everything but the note lives in this widget, so hiding it clears the page down to the
    // message.
    m_content = new QWidget(this);
    auto *contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    auto *figures = new QHBoxLayout;
    m_basis = new QComboBox(m_content);
    // The enum value travels as the item's data, so Basis and SetBasis depend neither on the order
    // of the entries nor on their text.
    for (const auto basis :
        {ClassFigures::Basis::First, ClassFigures::Basis::Last, ClassFigures::Basis::Best})
        m_basis->addItem(ClassFigures::BasisText(basis), static_cast<int>(basis));
    m_basis->setAccessibleName(QStringLiteral("Итоги считать"));
    auto *basisLabel = new QLabel(QStringLiteral("&Итоги:"), m_content);
    // The ampersand in the label marks its shortcut letter; the buddy is the widget that gets the
    // focus from it.
    basisLabel->setBuddy(m_basis);
    m_figures = new QLabel(m_content);
    m_figures->setWordWrap(true);
    m_figures->setTextFormat(Qt::PlainText);
    m_figures->setAccessibleName(QStringLiteral("Итоги класса"));
    figures->addWidget(basisLabel);
    figures->addWidget(m_basis);
    figures->addWidget(m_figures, 1);
    contentLayout->addLayout(figures);
    m_roster = new QLabel(m_content);
    m_roster->setWordWrap(true);
    m_roster->setTextFormat(Qt::PlainText);
    m_roster->setAccessibleName(QStringLiteral("Кто писал по списку класса"));
    // Its lines are read whole: the table and the charts give way instead.
    m_roster->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    contentLayout->addWidget(m_roster);
    // Connected after the box is filled, so adding the entries does not trigger a load. Until Show
    // has been given a database there is nothing to reload, and a change merely waits in the box.
    connect(m_basis, &QComboBox::currentIndexChanged, this, [this] {
        if (m_db.isValid())
            Show(m_db, m_filter, m_catalog);
    });
    // The charts above the table, the split between them the teacher's to move (and kept by the window).
    m_splitter = new QSplitter(Qt::Vertical, m_content);
    m_splitter->setChildrenCollapsible(false);
    auto *chartsArea = new QWidget(m_splitter);
    auto *charts = new QGridLayout(chartsArea);
    charts->setContentsMargins(0, 0, 0, 0);
    m_chart = new QuestionChart(chartsArea);
    auto *scroll = new QScrollArea(chartsArea);
    scroll->setWidget(m_chart);
    // The chart follows the width of the scroll area but keeps its minimum height, which is what
    // brings up the scroll bar for a long test.
    scroll->setWidgetResizable(true);
    // Every bar of a ten-question test without scrolling; more questions scroll.
    scroll->setMinimumHeight(
        10 * (QuestionChart::RowHeight + QuestionChart::Gap) + QuestionChart::Gap + 2 * scroll->frameWidth());
    m_marks = new MarksChart(chartsArea);
    m_chartTitle = new QLabel(m_chart->accessibleName(), chartsArea);
    charts->addWidget(m_chartTitle, 0, 0);
    charts->addWidget(new QLabel(m_marks->accessibleName(), chartsArea), 0, 1);
    charts->addWidget(scroll, 1, 0);
    charts->addWidget(m_marks, 1, 1);
    charts->setColumnStretch(0, 3);
    charts->setColumnStretch(1, 1);
    m_splitter->addWidget(chartsArea);

    m_table = new QTableWidget(0, QuestionTexts::Count, m_splitter);
    m_table->setHorizontalHeaderLabels(QuestionTexts::Headers());
    m_table->setAccessibleName(QStringLiteral("Вопросы теста"));
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(true);
    m_table->setColumnWidth(QuestionTexts::Number, 40);
    m_table->setColumnWidth(QuestionTexts::Question, 300);
    m_table->setColumnWidth(QuestionTexts::Right, 110);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_splitter->addWidget(m_table);
    // Height gained by the window is shared 2 to 3 between charts and table.
    m_splitter->setStretchFactor(0, 2);
    m_splitter->setStretchFactor(1, 3);
    contentLayout->addWidget(m_splitter, 1);
    m_power = new QLabel(m_content);
    m_power->setWordWrap(true);
    m_power->setTextFormat(Qt::PlainText);
    m_power->setAccessibleName(QStringLiteral("Вопросы, которые не отличают сильных от слабых"));
    m_power->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    contentLayout->addWidget(m_power);
    layout->addWidget(m_content, 1);
}

void QuestionsPage::ShowNote(const QString &text)
{
    m_note->setText(text);
    // The widgets keep their old figures while hidden; Show reveals them again after a successful
    // load.
    m_content->hide();
}

ClassFigures::Basis QuestionsPage::Basis() const
{
    return static_cast<ClassFigures::Basis>(m_basis->currentData().toInt());
}

void QuestionsPage::SetBasis(ClassFigures::Basis basis)
{
    // findData gives -1 for a basis that is not in the box, and max turns that into the first
    // entry, so the box does not end up without a choice. If the index really changes, the signal
    // reloads the page.
    m_basis->setCurrentIndex(std::max(0, m_basis->findData(static_cast<int>(basis))));
}

void QuestionsPage::Show(const QSqlDatabase &db, const JournalFilter &filter, const TestCatalog *catalog)
{
    // Kept before any early return, so that a later change of basis repeats the latest request
    // even if this one fails. When the box itself calls, the references are these same members and
    // the assignments change nothing.
    m_db = db;
    m_filter = filter;
    m_catalog = catalog;
    if (filter.testSha256.isEmpty()) {
        ShowNote(QuestionTexts::ChooseTest());
        return;
    }
    QString error;
    // Each load runs only if the one before it gave a result, so the error shown is that of the
    // first failure. The ids of the attempts chosen here limit the question figures, which keeps
    // the summary and the charts on the same attempts.
    const auto chosen = ClassFigures::LoadChosen(db, filter, Basis(), &error);
    const auto stats
        = chosen ? QuestionStats::Load(db, filter, ClassFigures::Ids(*chosen), &error) : std::nullopt;
    const auto powers = stats ? QuestionPower::Load(db, filter, Basis(), &error) : std::nullopt;
    // A missing chosen leaves stats empty as well, so this test also covers the use of *chosen
    // below.
    if (!stats || !powers) {
        ShowNote(error);
        return;
    }
    const ClassFigures figures = ClassFigures::Of(*chosen, Basis());
    m_content->show();
    m_chart->SetStats(*stats);
    m_marks->SetMarks(figures.marks);
    m_figures->setText(figures.Sentence());
    m_chartTitle->setText(
        QStringLiteral("%1 (%2 каждого ученика)").arg(m_chart->accessibleName(), figures.BasisText()));
    const QStringList powerLines = QuestionPower::Lines(*powers);
    m_power->setText(powerLines.join(QLatin1Char('\n')));
    m_power->setVisible(!powerLines.isEmpty());
    // Unlike the loads above, a missing roster does not stop the page: its label is emptied and
    // hidden.
    const auto roster = RosterFigures::OfFilter(db, filter);
    m_roster->setText(roster ? roster->Lines().join(QLatin1Char('\n')) : QString());
    m_roster->setVisible(roster.has_value());

    // Null when there is no catalog or it does not hold this test; the page is then still filled
    // from the journal's figures.
    const TestFileInfo *file = catalog ? catalog->Find(filter.testSha256) : nullptr;
    // Versions of the test counted together: which, and where their questions do not agree.
    const QStringList hashes = QStringList {filter.testSha256} + filter.otherVersions;
    std::vector<const TestFileInfo *> files;
    // Versions the catalog does not know are skipped, so files may be shorter than hashes. Count
    // gets both lists.
    for (const QString &hash : hashes) {
        if (const TestFileInfo *version = catalog ? catalog->Find(hash) : nullptr)
            files.push_back(version);
    }
    const TestVersions::Counted counted = TestVersions::Count(files, hashes);
    const QString &versions = counted.line;
    const QString note = QuestionTexts::Note(*stats, file, filter.testSha256);
    m_note->setText(versions.isEmpty() ? note : note + QLatin1Char('\n') + versions + QLatin1Char('.'));
    m_table->setRowCount(static_cast<int>(stats->size()));
    for (int row = 0; row < static_cast<int>(stats->size()); ++row) {
        const QuestionStat &stat = (*stats)[static_cast<std::size_t>(row)];
        const TestFileInfo::Question *question = QuestionTexts::QuestionOf(file, stat.number);
        // The binary search needs counted.differing in ascending order; an unsorted list would
        // make it miss numbers.
        const bool differs
            = std::binary_search(counted.differing.begin(), counted.differing.end(), stat.number);
        const QStringList cells
            = differs ? QuestionTexts::Differing(stat, question) : QuestionTexts::Cells(stat, question);
        // The position in cells is the table column, so their order has to match the column
        // constants of QuestionTexts.
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells[column]);
            // The tint uses the same limit as the chart: a share of 0.49 is marked, 0.5 is not.
            // Questions that differ between versions stay unmarked whatever their share.
            if (column == QuestionTexts::Choices && !differs
                && stat.ShareRight() < 0.5) // the questions the red bars show
                item->setBackground(RetakeDelegate::Tint());
            if (column == QuestionTexts::Question && question)
                item->setToolTip(question->text);
            // The table takes ownership of the item and deletes the one that was in the cell, so
            // repeated calls of Show do not pile items up.
            m_table->setItem(row, column, item);
        }
    }
    // Comes last because the height of a row depends on the wrapped text of its cells.
    m_table->resizeRowsToContents();
}
