/*
 * Draws report headings and tables onto a painter in device units, wrapping long cells.
 * PaintHeading returns the y where the next block may start. PaintTable draws the rows that fit in
 * an area and returns the index of the first one not drawn, which PaintPaged passes back in after
 * each new page. RowHeight and PaintRow must keep the same padding and wrap flags, since one
 * measures what the other draws.
 */
#include "viewer/window/ReportPainter.h"

#include "viewer/window/RetakeDelegate.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <numeric>

namespace ReportPainter {

namespace {

constexpr qreal TextPoints = 8;
constexpr qreal TitlePoints = 11;
constexpr qreal PaddingPoints = 2;

// Device pixels per point.
qreal Point(const QPainter &painter)
{
    // A point is 1/72 inch, so at 600 dpi this is about 8.33 and the cell padding of 2 points
    // about 16.7 pixels.
    return painter.device()->logicalDpiY() / 72.0;
}

QFont Font(const QPainter &painter, qreal points, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(points);
    font.setBold(bold);
    // Bound to the painter's device, so that the point size is resolved at its resolution and not
    // the screen's.
    return QFont(font, painter.device());
}

std::vector<qreal> ColumnWidths(const ReportTable &table, qreal width)
{
    std::vector<double> shares = table.widths;
    // One share per header: missing ones count as 1 and surplus ones are dropped. Widths 2 and 1
    // for three headers become 2, 1, 1, which over 400 gives 200, 100 and 100.
    shares.resize(static_cast<std::size_t>(table.headers.size()), 1.0);
    const double sum = std::accumulate(shares.begin(), shares.end(), 0.0);
    std::vector<qreal> widths;
    for (const double share : shares)
        widths.push_back(sum > 0 ? width * share / sum : 0);
    return widths;
}

// The height the cells take with their words wrapped.
qreal RowHeight(
    const QFont &font, const QPainter &painter, const QStringList &cells, const std::vector<qreal> &widths)
{
    const QFontMetricsF metrics(font, painter.device());
    const qreal padding = PaddingPoints * Point(painter);
    // Starting from one line of text keeps a row of empty cells from collapsing.
    qreal height = metrics.height();
    for (qsizetype i = 0; i < cells.size() && i < static_cast<qsizetype>(widths.size()); ++i) {
        const qreal width = std::max<qreal>(1, widths[static_cast<std::size_t>(i)] - 2 * padding);
        const QRectF needed = metrics.boundingRect(
            QRectF(0, 0, width, 1e9), Qt::TextWordWrap | Qt::TextWrapAnywhere, cells[i]);
        height = std::max(height, needed.height());
    }
    return height + 2 * padding;
}

void PaintRow(QPainter &painter, const QFont &font, const QStringList &cells,
    const std::vector<qreal> &widths, const QRectF &row, const QBrush &fill, const QColor &text)
{
    const qreal padding = PaddingPoints * Point(painter);
    painter.setFont(font);
    qreal left = row.left();
    // Runs over the columns and not the cells, so a short row still gets its fill and frame to the
    // right edge, and surplus cells are not drawn.
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const QRectF cell(left, row.top(), widths[i], row.height());
        if (fill.style() != Qt::NoBrush)
            painter.fillRect(cell, fill);
        painter.setPen(QPen(Qt::gray, 0));
        painter.drawRect(cell);
        painter.setPen(text);
        if (i < static_cast<std::size_t>(cells.size()))
            painter.drawText(cell.adjusted(padding, padding, -padding, -padding),
                Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextWrapAnywhere,
                cells[static_cast<qsizetype>(i)]);
        left += widths[i];
    }
}

} // namespace

qreal PaintHeading(QPainter &painter, const QRectF &area, const QString &title, const QStringList &lines)
{
    qreal top = area.top();
    const auto paint = [&](const QFont &font, const QString &text) {
        painter.setFont(font);
        painter.setPen(Qt::black);
        // Each text gets what is left below the previous one; top is captured by reference and
        // moves down by the height actually used.
        const QRectF box(area.left(), top, area.width(), std::max<qreal>(0, area.bottom() - top));
        const QRectF used = painter.boundingRect(box, Qt::TextWordWrap, text);
        painter.drawText(box, Qt::TextWordWrap, text);
        top += used.height();
    };
    paint(Font(painter, TitlePoints, true), title);
    const QFont font = Font(painter, TextPoints + 1, false);
    for (const QString &line : lines)
        paint(font, line);
    return top + TextPoints * Point(painter);
}

// Draws the header and as many rows from row on as fit, and returns the first row not drawn, or
// the number of rows when done. The title appears only when starting at row 0, the header on each
// call that draws. If nothing is drawn, bottom is area.top() and the same row comes back.
// freshPage says that moving to another page would gain no space.
std::size_t PaintTable(QPainter &painter, const QRectF &area, const ReportTable &table, std::size_t row,
    qreal *bottom, bool freshPage)
{
    const std::vector<qreal> widths = ColumnWidths(table, area.width());
    const QFont font = Font(painter, TextPoints, false);
    const QFont bold = Font(painter, TextPoints, true);
    const QFont titleFont = Font(painter, TitlePoints - 1, true);
    const QRectF titleBox(area.left(), area.top(), area.width(), area.height());
    const bool titled = row == 0 && !table.title.isEmpty();
    const qreal title = titled ? QFontMetricsF(titleFont, painter.device())
                                     .boundingRect(titleBox, Qt::TextWordWrap, table.title)
                                     .height()
            + PaddingPoints * Point(painter)
                               : 0;
    const qreal header = RowHeight(bold, painter, table.headers, widths);
    if (bottom)
        *bottom = area.top();
    // The title and header go with at least one row to the next page, unless this one is fresh.
    if (!freshPage && row < table.rows.size()
        && area.top() + title + header + RowHeight(font, painter, table.rows[row], widths) > area.bottom())
        return row;
    qreal top = area.top();
    if (titled) {
        painter.setFont(titleFont);
        painter.setPen(Qt::black);
        painter.drawText(titleBox, Qt::TextWordWrap, table.title);
        top += title;
    }
    PaintRow(painter, bold, table.headers, widths, QRectF(area.left(), top, area.width(), header),
        QBrush(QColor(0xEE, 0xEE, 0xEE)), Qt::black);
    top += header;
    bool first = true;
    for (; row < table.rows.size(); ++row) {
        qreal height = RowHeight(font, painter, table.rows[row], widths);
        if (top + height > area.bottom()) {
            // At least one row is drawn once the loop is reached, or PaintPaged would ask for the
            // same row without end. With 950 left and a row 1200 high, the row is cut to 950. On a
            // page that is not fresh the check above has already made sure the first row fits.
            if (!first)
                break;
            height = std::max<qreal>(0, area.bottom() - top); // taller than a page: cut
        }
        painter.save();
        // Text is not cut by its rectangle alone, so the clip keeps a shortened row from running
        // past the area; restore lifts it before the next row.
        painter.setClipRect(QRectF(area.left(), top, area.width(), height));
        PaintRow(painter, font, table.rows[row], widths, QRectF(area.left(), top, area.width(), height),
            table.Tinted(row) ? QBrush(RetakeDelegate::Tint()) : QBrush(),
            table.Greyed(row) ? RetakeDelegate::Void() : QColor(Qt::black));
        painter.restore();
        top += height;
        first = false;
    }
    if (bottom)
        *bottom = top;
    return row;
}

// Continues the table over as many pages as it needs and returns where it ended on the last one,
// for whatever follows. The painter must already be active on device, since newPage moves that
// same painter on.
qreal PaintPaged(
    QPainter &painter, QPagedPaintDevice &device, const QRectF &page, const ReportTable &table, qreal top)
{
    std::size_t row = 0;
    qreal bottom = top;
    bool fresh = top <= page.top();
    for (;;) {
        row = PaintTable(
            painter, QRectF(page.left(), top, page.width(), page.bottom() - top), table, row, &bottom, fresh);
        // An empty table also ends here, after a single pass.
        if (row >= table.rows.size())
            return bottom;
        device.newPage();
        top = page.top();
        // A page just begun counts as fresh, so the next pass draws at least one row and the loop
        // comes to an end.
        fresh = true;
    }
}

} // namespace ReportPainter
