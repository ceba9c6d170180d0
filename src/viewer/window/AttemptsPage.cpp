/*
 * Shows the filtered attempts in a table and carries out what the user asks of a row. The model
 * holds the rows and the database connection; this page adds the status line, the warning that the
 * list is out of date, and the dialogs. A ruling started from the context menu or from the answers
 * dialog goes through AskRuling to Rule, which records it, reads the list again and emits ruled().
 * Rows move when the list is read again, so what must outlast a reading is remembered by the
 * attempt's id.
 */
#include "viewer/window/AttemptsPage.h"

#include "viewer/core/AttemptAnswers.h"
#include "viewer/core/AttemptColumns.h"
#include "viewer/core/AttemptsModel.h"
#include "viewer/core/Rulings.h"
#include "viewer/core/TestCatalog.h"
#include "viewer/window/AttemptDialog.h"
#include "viewer/window/RetakeDelegate.h"
#include "viewer/window/RulingDialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <array>

AttemptsPage::AttemptsPage(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    m_stale = new QLabel(this);
    m_stale->setWordWrap(true);
    m_stale->setTextFormat(Qt::PlainText);
    m_stale->setStyleSheet(QStringLiteral("QLabel { color: #a00000; font-weight: bold; }"));
    m_stale->hide();
    layout->addWidget(m_stale);
    m_model = new AttemptsModel(this);
    m_table = new QTableView(this);
    m_table->setModel(m_model);
    m_table->setItemDelegate(new RetakeDelegate(m_table));
    m_table->setSortingEnabled(true);
    // Sorting is already enabled here, so the header's change of indicator reaches the model as a
    // sort: newest attempts first.
    m_table->horizontalHeader()->setSortIndicator(AttemptColumns::Time, Qt::DescendingOrder);

    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->setAccessibleName(QStringLiteral("Попытки"));
    // The header has sections only once the model is set, so the columns are fitted after
    // setModel.
    FitColumns();
    // Enter and a double-click both activate a row.
    connect(m_table, &QTableView::activated, this,
        [this](const QModelIndex &index) { ShowAnswers(index.row()); });
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table, &QWidget::customContextMenuRequested, this, &AttemptsPage::ShowMenu);
    layout->addWidget(m_table, 1);
    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    m_status->setTextFormat(Qt::PlainText);
    layout->addWidget(m_status);
}

// Sets fixed starting widths from sample texts, measured in the table's and the header's own
// fonts. The samples stand in the order of AttemptColumns, so a new or moved column needs its
// sample in the same place; a null one makes the column stretch.
void AttemptsPage::FitColumns()
{
    // The widest text a column usually holds, or its header, whichever is wider; the student and the test,
    // whose texts are as long as someone typed them, share what is left, so that the list fits a 1024-pixel
    // screen and fills a wide one. The sort mark has no room of its own: the header's text makes way for it.
    const std::array<const char *, AttemptColumns::Count> samples = {"00.00.0000 00:00", nullptr, "10АБ",
        nullptr, "10 из 12", "100", "5", "прерван на вопросе 10 из 12", "PC-WWW-00", "10 из 10"};
    QHeaderView *header = m_table->horizontalHeader();
    const QFontMetrics text(m_table->font());
    const QFontMetrics headers(header->font());
    // A cell's and a header's own margins, and a character's room to spare.
    const int cellPadding
        = text.averageCharWidth() + 2 * (m_table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    const int headerPadding
        = headers.averageCharWidth() + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin);
    for (int column = 0; column < AttemptColumns::Count; ++column) {
        const char *sample = samples[static_cast<std::size_t>(column)];
        if (!sample) {
            header->setSectionResizeMode(column, QHeaderView::Stretch);
            continue;
        }
        header->setSectionResizeMode(column, QHeaderView::Interactive);
        // For example, a sample 90 pixels wide with a padding of 14 needs 104, its header 110 with
        // 16 needs 126, and the column gets 126.
        const int width = std::max(text.horizontalAdvance(QString::fromUtf8(sample)) + cellPadding,
            headers.horizontalAdvance(AttemptColumns::Header(column)) + headerPadding);
        m_table->setColumnWidth(column, width);
    }
}

// On failure the status line keeps its earlier text, and the caller reports the error.
bool AttemptsPage::Show(const JournalFilter &filter)
{
    if (!m_model->SetFilter(filter))
        return false;
    UpdateStatus();
    return true;
}

// A list standing at its very top is left there, so that newly arrived attempts come into view. A
// scrolled one is anchored to the id of its first visible attempt: if that was in row 40 and two
// attempts came in above it, it is found in row 42 and scrolled back to the top. If the id is no
// longer among the rows, no scrolling is done.
bool AttemptsPage::Reload()
{
    // The anchor has to be taken before the model reads again, while the row numbers still match
    // what is on the screen.
    const QModelIndex top
        = m_table->verticalScrollBar()->value() > 0 ? m_table->indexAt(QPoint(0, 0)) : QModelIndex();
    const QString topId = top.isValid() ? m_model->Row(top.row()).id : QString();
    if (!m_model->Reload())
        return false;
    if (!topId.isEmpty()) {
        for (int row = 0; row < m_model->rowCount(); ++row) {
            if (m_model->Row(row).id == topId) {
                m_table->scrollTo(m_model->index(row, 0), QAbstractItemView::PositionAtTop);
                break;
            }
        }
    }
    UpdateStatus();
    return true;
}

// Meant to be called after every poll. Only the first failure in a run sets m_staleSince, so the
// time shown stays that of the first failure however many follow; a success clears it, and the
// next failure starts a new time.
void AttemptsPage::SetCurrent(bool current)
{
    if (current) {
        m_staleSince = QDateTime();
        m_stale->hide();
        return;
    }
    if (!m_staleSince.isValid())
        m_staleSince = QDateTime::currentDateTime();
    m_stale->setText(QStringLiteral("Список не обновляется с %1: нет связи с журналом, новые попытки и "
                                    "решения учителей здесь не видны. Программа подключается снова каждые "
                                    "несколько секунд.")
                         .arg(m_staleSince.toString(QStringLiteral("HH:mm:ss"))));
    m_stale->show();
}

void AttemptsPage::UpdateStatus()
{
    // A total that could not be had is shown as "?", not as zero.
    const std::optional<qint64> total = m_model->Total();
    QString text
        = QStringLiteral("Найдено попыток: %1.").arg(total ? QString::number(*total) : QStringLiteral("?"));
    text += QStringLiteral(
        " Повторные попытки одного ученика по одному тесту выделены цветом и пронумерованы в "
        "столбце «Попытка»; аннулированные показаны серым. Двойной щелчок или Enter открывает ответы "
        "ученика.");
    m_status->setText(text);
}

// The position comes in the viewport's coordinates, which indexAt takes as they are; only the
// menu's own place has to be mapped to the screen. A click below the last row opens no menu.
void AttemptsPage::ShowMenu(const QPoint &at)
{
    const QModelIndex index = m_table->indexAt(at);
    if (!index.isValid())
        return;
    const int row = index.row();
    QMenu menu(this);
    menu.addAction(QStringLiteral("&Ответы ученика…"), this, [this, row] { ShowAnswers(row); });
    menu.addAction(m_model->Row(row).voided ? QStringLiteral("&Восстановить попытку…")
                                            : QStringLiteral("&Аннулировать попытку…"),
        this, [this, row] { AskRuling(row); });
    menu.exec(m_table->viewport()->mapToGlobal(at));
}

AttemptDialog *AttemptsPage::ShowAnswers(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return nullptr;
    // A copy, since the model's rows may be read again while the answers are loaded and shown.
    const AttemptRow attempt = m_model->Row(row);
    QString error;
    auto answers = AttemptAnswers::Load(m_model->Database(), attempt.id, &error);
    if (!answers) {
        m_status->setText(error);
        return nullptr;
    }
    const TestFileInfo *file = m_catalog ? m_catalog->Find(attempt.testSha256) : nullptr;
    // The test file goes first: the server's key is asked for only when the catalog is not set or
    // has no file with this hash. Judging comes before the dialog is built, because the dialog
    // only displays the verdicts.
    const AttemptAnswers::Judge judge = AttemptAnswers::JudgeAnswers(*answers, file,
        file ? std::nullopt : AttemptAnswers::ServerKey(m_model->Database(), attempt.testSha256));
    auto *dialog = new AttemptDialog(attempt, *answers, file, judge, this);
    // The dialog deletes itself once closed, so the returned pointer must not be kept beyond that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QString id = attempt.id;
    // The id is captured by value, as the dialog and the local attempt may be gone or changed by
    // then. An attempt no longer in the list gets no ruling.
    connect(dialog, &QDialog::finished, this, [this, id](int result) {
        if (result != AttemptDialog::RulingWanted)
            return;
        // The list may have been read again meanwhile: the attempt is found by its id.
        for (int row = 0; row < m_model->rowCount(); ++row) {
            if (m_model->Row(row).id == id) {
                AskRuling(row);
                return;
            }
        }
    });
    dialog->open();
    return dialog;
}

// The ruling asked for is the opposite of the attempt's present state: a void attempt is offered
// to count again, any other to be set aside. Cancelling the dialog records nothing.
void AttemptsPage::AskRuling(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const AttemptRow attempt = m_model->Row(row);
    RulingDialog dialog(attempt, !attempt.voided, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    if (!Rule(row, !attempt.voided, dialog.Reason(), &error))
        QMessageBox::warning(this, window()->windowTitle(), error);
}

bool AttemptsPage::Rule(int row, bool setAside, const QString &reason, QString *error)
{
    if (row < 0 || row >= m_model->rowCount())
        return false;
    // This handle is a copy, but copies of a QSqlDatabase share one connection.
    QSqlDatabase db = m_model->Database();
    if (!Rulings::Record(db, m_model->Row(row).id, setAside, reason, error))
        return false;
    // The ruling changes no count of attempts; the list is read again at once, its selection kept.
    if (!Reload()) {
        m_model->Refresh();
        UpdateStatus();
    }
    emit ruled();
    return true;
}
