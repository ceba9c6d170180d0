#pragma once

#include "viewer/core/JournalReport.h"

#include <QRectF>
#include <QString>
#include <QStringList>
#include <cstddef>

class QPainter;
class QPagedPaintDevice;

// The printout's tables and heading painted on a page: a caller that pages goes on with the row where a
// page ended. Sizes are in points, so that paper and PDF come out alike at any resolution.
namespace ReportPainter {

// The title in bold and the lines below it, from the top of `area`. Returns where they end.
qreal PaintHeading(QPainter &painter, const QRectF &area, const QString &title, const QStringList &lines);
// From the top of `area`: the table's title when `row` is 0, its header, then its rows from `row` on as far
// as they fit. Returns the first row not painted, the rows' count when all were; *bottom gets where painting
// ended. On a page that is not fresh, nothing is painted unless the header and a row fit; on a fresh one a
// row taller than the page is cut, so that paging always goes on.
std::size_t PaintTable(QPainter &painter, const QRectF &area, const ReportTable &table, std::size_t row,
    qreal *bottom, bool freshPage = true);
// The whole table from `top` on, on as many pages as it takes. Returns where it ends on its last page.
qreal PaintPaged(
    QPainter &painter, QPagedPaintDevice &device, const QRectF &page, const ReportTable &table, qreal top);

} // namespace ReportPainter
