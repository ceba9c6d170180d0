/*
 * Lays text, tables and pictures down a page by moving m_y, with one painter held from the
 * constructor to Finish or Abort. The drawing calls ask Room for height first; when it is lacking,
 * NewPage writes the footer, turns the page and repeats the header row kept in m_headers. Table
 * rows rely on the column edges in m_columns, so BeginTable comes before them, and EndTable after
 * them stops the header from repeating over later content.
 */
#include "viewer/window/PagedSheet.h"

#include "base/SansFamilies.h"

#include <QPagedPaintDevice>
#include <QTextLayout>
#include <algorithm>

namespace {

constexpr double RowSpacing = 1.5; // of the font's height

} // namespace

PagedSheet::PagedSheet(QPagedPaintDevice *device, double pointSize)
    : m_device(device)
{
    // If the painter cannot start, m_open stays false and the public drawing calls return without
    // touching the painter.
    m_open = m_painter.begin(device);
    if (!m_open)
        return;
    m_font = QFont(SansFamilies());
    m_font.setPointSizeF(pointSize);
    m_bold = m_font;
    m_bold.setBold(true);
    m_painter.setFont(m_font);
    // Measured through the painter once its font is set, so the height is in the device's units at
    // its resolution. A font 20 units high gives rows of 30.
    m_rowHeight = m_painter.fontMetrics().height() * RowSpacing;
    const QRect viewport = m_painter.viewport();
    // The foot keeps a row for the page's number.
    m_page = QRectF(0, 0, viewport.width(), viewport.height() - m_rowHeight);
}

bool PagedSheet::Finish()
{
    if (!m_open)
        return false;
    // NewPage writes the footer of a page it leaves; the last page is left by no one, so its
    // footer is written here, before the painter ends.
    Footer();
    m_open = false;
    return m_painter.end();
}

void PagedSheet::Abort()
{
    if (!m_open)
        return;
    m_open = false;
    m_painter.end();
}

void PagedSheet::Footer()
{
    m_painter.setFont(m_font);
    m_painter.setPen(Qt::black);
    // Drawn in the strip kept free below m_page. Font and pen are set again above because the last
    // row may have left them bold or grey.
    m_painter.drawText(QRectF(m_page.left(), m_page.bottom(), m_page.width(), m_rowHeight),
        Qt::AlignRight | Qt::AlignBottom, QStringLiteral("стр. %1").arg(m_pages));
}

void PagedSheet::NewPage()
{
    // The footer goes first: it belongs to the page being left, and m_pages still holds that
    // page's number.
    Footer();
    m_device->newPage();
    ++m_pages;
    m_y = m_page.top();
    // Calls DrawRow directly, not Row, so the header does not ask for room in the middle of a page
    // turn.
    if (!m_headers.isEmpty())
        DrawRow(m_headers, QColor(0xEE, 0xEE, 0xEE), true);
}

void PagedSheet::Room(double height)
{
    // Something that ends exactly at the bottom still fits: with the bottom at 1000, a height of
    // 30 stays on the page at 970 and turns it at 980. On an untouched page nothing is turned,
    // since a fresh page would offer no more room.
    if (m_y + height > m_page.bottom() && m_y > m_page.top())
        NewPage();
}

void PagedSheet::Line(const QString &text, bool bold)
{
    if (!m_open)
        return;
    const QFont &font = bold ? m_bold : m_font;
    m_painter.setFont(font);
    m_painter.setPen(Qt::black);
    // Laid out line by line, so that a long text runs onto the next page instead of off this one.
    QTextLayout layout(text, font, m_painter.device());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width has to be set before the height is asked for, as this is what breaks the line
        // and measures it.
        line.setLineWidth(m_page.width());
        Room(line.height());
        // Drawing adds the line's own position within the layout, so it is taken off here and m_y
        // alone decides the place. The layout carries its font, so a page turned by Room does not
        // change a bold line.
        line.draw(&m_painter, QPointF(m_page.left(), m_y - line.y()));
        m_y += line.height();
    }
    layout.endLayout();
    m_y += m_rowHeight * 0.3;
}

void PagedSheet::BeginTable(const QStringList &headers, const std::vector<double> &widths)
{
    if (!m_open)
        return;
    double total = 0;
    for (double width : widths)
        total += width;
    m_columns.clear();
    double x = m_page.left();
    // Turns shares into left edges. On a page 800 wide, shares 1 and 3 give edges 0 and 200, then
    // 800 as the right edge. Shares that add up to zero put all the left edges at the page's left.
    for (double width : widths) {
        m_columns.push_back(x);
        x += total > 0 ? m_page.width() * width / total : 0;
    }
    m_columns.push_back(m_page.right());
    // Room for the header and one plain row, so that the header is not left alone at the foot. It
    // must come before m_headers is set: otherwise a page turned here would draw the new header,
    // and the call below would draw it a second time.
    Room(2 * m_rowHeight);
    m_headers = headers;
    DrawRow(m_headers, QColor(0xEE, 0xEE, 0xEE), true);
}

void PagedSheet::Row(const QStringList &cells, const QColor &tint, bool greyed)
{
    if (!m_open)
        return;
    Room(m_rowHeight);
    DrawRow(cells, tint, false, greyed);
}

// Measures the row with the same padding, font and line breaking that DrawRow uses, so the two
// must change together. The tallest cell decides: three lines with a spacing of 20 and a padding
// of 4 need 68. A row is never lower than m_rowHeight.
double PagedSheet::WrappedHeight(const QStringList &cells)
{
    m_painter.setFont(m_font);
    const QFontMetricsF metrics(m_font, m_painter.device());
    const double padding = metrics.averageCharWidth() / 2;
    double height = m_rowHeight;
    // m_columns holds one entry more than there are columns, the right edge. Cells beyond the last
    // column are left out; missing cells stay blank.
    const qsizetype columns = std::min<qsizetype>(cells.size(), static_cast<qsizetype>(m_columns.size()) - 1);
    for (qsizetype column = 0; column < columns; ++column) {
        const auto at = static_cast<std::size_t>(column);
        const double width = std::max(1.0, m_columns[at + 1] - m_columns[at] - 2 * padding);
        const qsizetype lines = WrapLines(cells[column], m_font, m_painter.device(), width).size();
        height = std::max(height, static_cast<double>(lines) * metrics.lineSpacing() + 2 * padding);
    }
    // A cell longer than a page is cut at the page's foot, under its header row.
    return std::min(height, std::max(m_rowHeight, m_page.height() - 2 * m_rowHeight));
}

void PagedSheet::WrappedRow(const QStringList &cells, const QColor &tint)
{
    if (!m_open)
        return;
    // Measured before asking for room, so the row moves to the next page as a whole instead of
    // being split.
    const double height = WrappedHeight(cells);
    Room(height);
    DrawRow(cells, tint, false, false, height);
}

void PagedSheet::WrappedRows(const std::vector<QStringList> &rows, const std::vector<QColor> &tints)
{
    if (!m_open)
        return;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        // At the last row but one, room is asked for both rows together, so a page turn comes
        // before the pair. Of four rows this happens at index 2; a single row never meets the
        // condition.
        if (row + 2 == rows.size())
            Room(WrappedHeight(rows[row]) + WrappedHeight(rows[row + 1]));
        WrappedRow(rows[row], row < tints.size() ? tints[row] : QColor());
    }
}

QStringList PagedSheet::WrapLines(const QString &text, const QFont &font, QPaintDevice *device, double width)
{
    QStringList lines;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The layout does not break at a newline itself, so the text is split first. "a", an empty
    // line and "b" come out as three entries.
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font, device);
        layout.setTextOption(option);
        layout.beginLayout();
        bool any = false;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // Trimming drops the space a break leaves at the line's end, and with it any
            // indentation at the start.
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
            any = true;
        }
        layout.endLayout();
        if (!any)
            lines << QString(); // an empty line keeps its place
    }
    return lines;
}

void PagedSheet::Pictures(const std::vector<QImage> &images, const std::vector<double> &widths)
{
    if (!m_open || images.empty() || images.size() != widths.size())
        return;
    double total = 0;
    for (const double width : widths)
        total += width;
    std::vector<QRectF> places;
    double x = m_page.left();
    double height = 0;
    for (std::size_t i = 0; i < images.size(); ++i) {
        // On a page 800 wide, shares 3 and 1 give widths 600 and 200. Images of 600 by 300 and 100
        // by 100 then become 300 and 200 tall, and the taller one sets the height of the strip. An
        // image without width gets no height.
        const double width = total > 0 ? m_page.width() * widths[i] / total : 0;
        const QImage &image = images[i];
        const double tall = image.width() > 0 ? width * image.height() / image.width() : 0;
        places.emplace_back(x, 0, width, tall);
        height = std::max(height, tall);
        x += width;
    }
    // Never taller than a page's room under its top.
    const double room = m_page.height() - m_rowHeight;
    // The row taken off leaves space for a repeated table header. Width and height shrink by the
    // same factor, so proportions hold: a strip of 1200 in a room of 900 is drawn at 0.75. The
    // left edges stay where they were.
    const double scale = height > room ? room / height : 1;
    Room(height * scale);
    for (std::size_t i = 0; i < images.size(); ++i) {
        const QRectF &place = places[i];
        m_painter.drawImage(
            QRectF(place.left(), m_y, place.width() * scale, place.height() * scale), images[i]);
    }
    m_y += height * scale + m_rowHeight * 0.5;
}

void PagedSheet::PageBreak()
{
    if (!m_open || m_y <= m_page.top())
        return;
    // The headers are set aside so that NewPage leaves the page empty and m_y at its top; a second
    // PageBreak then does nothing. Putting them back lets an open table repeat its header on later
    // pages.
    const QStringList headers = m_headers;
    m_headers.clear();
    NewPage();
    m_headers = headers;
}

void PagedSheet::EndTable()
{
    m_headers.clear();
    m_y += m_rowHeight * 0.5;
}

// Draws at m_y and moves it down without checking for room, which is the caller's part. A height
// of 0 means a single-line row of m_rowHeight; a positive one means wrapped cells. m_columns must
// not be empty, since its first and last entries bound the row.
void PagedSheet::DrawRow(const QStringList &cells, const QColor &tint, bool bold, bool greyed, double height)
{
    const bool wrapped = height > 0;
    if (!wrapped)
        height = m_rowHeight;
    m_painter.setFont(bold ? m_bold : m_font);
    const QFontMetricsF metrics(m_painter.font(), m_painter.device());
    const double padding = metrics.averageCharWidth() / 2;
    const QRectF row(m_columns.front(), m_y, m_columns.back() - m_columns.front(), height);
    if (tint.isValid())
        m_painter.fillRect(row, tint);
    // A pen of width 0 is one device pixel wide at any resolution. The rule and the text come
    // after the tint, which would otherwise cover them.
    m_painter.setPen(QPen(Qt::gray, 0));
    m_painter.drawLine(row.bottomLeft(), row.bottomRight());
    m_painter.setPen(greyed ? Qt::gray : Qt::black);
    const qsizetype columns = std::min<qsizetype>(cells.size(), static_cast<qsizetype>(m_columns.size()) - 1);
    for (qsizetype column = 0; column < columns; ++column) {
        const auto at = static_cast<std::size_t>(column);
        // Drawn as plain text, cut to the cell: whatever a row holds stays in its place.
        if (wrapped) {
            const QRectF cell(m_columns[at] + padding, m_y + padding,
                m_columns[at + 1] - m_columns[at] - 2 * padding, height - 2 * padding);
            // The clip must end with this cell, or the cells to its right would be cut away by it.
            m_painter.save();
            m_painter.setClipRect(cell);
            double top = cell.top();
            for (const QString &line :
                WrapLines(cells[column], m_painter.font(), m_painter.device(), cell.width())) {
                m_painter.drawText(QRectF(cell.left(), top, cell.width(), metrics.lineSpacing()),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line);
                top += metrics.lineSpacing();
            }
            m_painter.restore();
        } else {
            const QRectF cell(
                m_columns[at] + padding, m_y, m_columns[at + 1] - m_columns[at] - 2 * padding, m_rowHeight);
            m_painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                metrics.elidedText(cells[column], Qt::ElideRight, cell.width()));
        }
    }
    m_y += height;
}
