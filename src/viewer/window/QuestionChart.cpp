/*
 * Draws a row per question: its number, a track with the bar over it, and the share as text.
 * SetStats stores the figures and calls FiguresChanged; Bars works out the rectangles from the
 * widget's current size, and paintEvent pairs them with the stored figures by index.
 */
#include "viewer/window/QuestionChart.h"

#include "viewer/window/ChartGeometry.h"

#include <QPainter>

const QColor QuestionChart::Low(0xD9, 0x53, 0x4F);
const QColor QuestionChart::High(0x4C, 0xAE, 0x4C);
const QColor QuestionChart::Track(0xEE, 0xEE, 0xEE);

QuestionChart::QuestionChart(QWidget *parent)
    : BarChart(QStringLiteral("Доля верных ответов по вопросам"), parent)
{ }

void QuestionChart::SetStats(const std::vector<QuestionStat> &stats)
{
    m_stats = stats;
    FiguresChanged();
}

QString QuestionChart::FiguresText() const
{
    if (m_stats.empty())
        return QStringLiteral("Ответов на вопросы нет.");
    QStringList parts;
    for (const QuestionStat &stat : m_stats)
        parts << QStringLiteral("вопрос %1 — %2 верно")
                     .arg(stat.number)
                     .arg(QuestionStats::ShareText(stat.ShareRight()));
    return parts.join(QStringLiteral("; ")) + QLatin1Char('.');
}

QRectF QuestionChart::Plot() const
{
    // The side strips hold the number and the share. At a width of 360 the bars get 360 - 36 - 48
    // = 276.
    return QRectF(
        LabelWidth, Gap, std::max(0, width() - LabelWidth - ValueWidth), std::max(0, height() - 2 * Gap));
}

std::vector<QRectF> QuestionChart::Bars() const
{
    std::vector<double> shares;
    // The order of m_stats is kept, as painting takes bar i to belong to question i of the list.
    for (const QuestionStat &stat : m_stats)
        shares.push_back(stat.ShareRight());
    return ChartGeometry::ShareBars(Plot(), shares, RowHeight, Gap);
}

QSize QuestionChart::sizeHint() const
{
    // An empty chart still asks for one row. Ten questions ask for 10 * 22 + 4 = 224.
    const int rows = std::max<int>(1, static_cast<int>(m_stats.size()));
    return QSize(360, rows * (RowHeight + Gap) + Gap);
}

QSize QuestionChart::minimumSizeHint() const
{
    // The full height is also the least height, so a scroll area around the chart scrolls instead
    // of squeezing the rows.
    return QSize(LabelWidth + ValueWidth + 60, sizeHint().height());
}

void QuestionChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF plot = Plot();
    const std::vector<QRectF> bars = Bars();
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const QuestionStat &stat = m_stats[i];
        const QRectF &bar = bars[i];
        const QRectF row(plot.left(), bar.top(), plot.width(), bar.height());
        // The track spans the whole row and goes first; painted later it would hide the bar.
        painter.fillRect(row, Track);
        painter.fillRect(bar, stat.ShareRight() < 0.5 ? Low : High);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRectF(0, bar.top(), LabelWidth - 6, bar.height()),
            Qt::AlignRight | Qt::AlignVCenter, QString::number(stat.number));
        painter.drawText(QRectF(row.right() + 6, bar.top(), ValueWidth - 6, bar.height()),
            Qt::AlignLeft | Qt::AlignVCenter, QuestionStats::ShareText(stat.ShareRight()));
    }
}
