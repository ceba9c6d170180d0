/*
 * Paints how many pupils got each mark as coloured columns and gives the same counts as a
 * sentence. SetMarks stores the counts and calls FiguresChanged; painting asks Plot for the area
 * and Columns for the rectangles within it. One index runs through counts, colours and columns:
 * index i stands for mark i + 2.
 */
#include "viewer/window/MarksChart.h"

#include "viewer/window/ChartGeometry.h"

#include <QPainter>

const std::array<QColor, 4> MarksChart::Colors = {
    QColor(0xD9, 0x53, 0x4F), QColor(0xF0, 0xAD, 0x4E), QColor(0x9C, 0xCC, 0x65), QColor(0x4C, 0xAE, 0x4C)};

MarksChart::MarksChart(QWidget *parent)
    : BarChart(QStringLiteral("Оценки учеников (как в итогах)"), parent)
{
    // Set here because the base's constructor runs before this class exists as such, and could not
    // reach this FiguresText.
    setAccessibleDescription(FiguresText());
}

void MarksChart::SetMarks(const MarkCounts &marks)
{
    m_marks = marks;
    FiguresChanged();
}

QString MarksChart::FiguresText() const
{
    QStringList parts;
    for (int mark = 2; mark <= 5; ++mark)
        parts << QStringLiteral("«%1» — %2").arg(mark).arg(m_marks.Of(mark));
    return QStringLiteral("Оценки: ") + parts.join(QStringLiteral(", ")) + QLatin1Char('.');
}

QRectF MarksChart::Plot() const
{
    // The label strips above and below hold the counts and the marks. A widget of 200 by 140
    // leaves 180 by 104; one too small for its margins gives a size of zero, not a negative one.
    return QRectF(Gap, LabelHeight, std::max(0, width() - 2 * Gap), std::max(0, height() - 2 * LabelHeight));
}

std::vector<QRectF> MarksChart::Columns() const
{
    return ChartGeometry::CountColumns(
        Plot(), std::vector<int>(m_marks.counts.begin(), m_marks.counts.end()), Gap);
}

QSize MarksChart::sizeHint() const
{
    return QSize(200, 140);
}

QSize MarksChart::minimumSizeHint() const
{
    return QSize(120, 90);
}

void MarksChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF plot = Plot();
    const std::vector<QRectF> columns = Columns();
    painter.setPen(palette().color(QPalette::WindowText));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const QRectF &column = columns[i];
        painter.fillRect(column, Colors[i]);
        painter.drawText(QRectF(column.left(), column.top() - LabelHeight, column.width(), LabelHeight),
            Qt::AlignHCenter | Qt::AlignBottom, QString::number(m_marks.counts[i]));
        painter.drawText(QRectF(column.left(), plot.bottom(), column.width(), LabelHeight), Qt::AlignCenter,
            QString::number(static_cast<int>(i) + 2));
    }
    painter.drawLine(QPointF(plot.left(), plot.bottom()), QPointF(plot.right(), plot.bottom()));
}
