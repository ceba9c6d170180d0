#include "viewer/window/AttemptsPage.h"

#include "viewer/core/AttemptColumns.h"
#include "viewer/core/AttemptsModel.h"
#include "viewer/window/RetakeDelegate.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

AttemptsPage::AttemptsPage(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    m_model = new AttemptsModel(this);
    m_table = new QTableView(this);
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
    layout->addWidget(m_table, 1);
    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
}

bool AttemptsPage::Show(const JournalFilter &filter)
{
    if (!m_model->SetFilter(filter))
        return false;
    UpdateStatus();
    return true;
}

void AttemptsPage::UpdateStatus()
{
    const std::optional<qint64> total = m_model->Total();
    QString text
        = QStringLiteral("Найдено попыток: %1.").arg(total ? QString::number(*total) : QStringLiteral("?"));
    text += QStringLiteral(
        " Повторные попытки одного ученика по одному тесту выделены цветом и пронумерованы в "
        "столбце «Попытка».");
    m_status->setText(text);
}
