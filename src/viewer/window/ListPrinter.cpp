#include "viewer/window/ListPrinter.h"

#include "viewer/core/AttemptsQuery.h"
#include "viewer/window/ReportPainter.h"

#include <QFileInfo>
#include <QPainter>
#include <QPrinter>

namespace ListPrinter {

bool Print(QPrinter &printer, const QSqlDatabase &db, const JournalFilter &filter,
    const JournalReport &report, const TestNames &names, QString *error)
{
    ReportTable attempts = JournalReport::AttemptsTable();
    if (!AttemptsQuery::ForEach(
            db, filter, [&attempts](const AttemptRow &row) { JournalReport::AddAttempt(attempts, row); },
            error, &names))
        return false;
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = QStringLiteral("Не удалось начать печать: принтер или файл недоступен.");
        return false;
    }
    const QRectF page(QPointF(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    qreal top = ReportPainter::PaintHeading(painter, page, report.title, report.heading);
    if (report.figures)
        top = ReportPainter::PaintPaged(painter, printer, page, *report.figures, top) + page.height() / 60;
    ReportPainter::PaintPaged(painter, printer, page, attempts, top);
    if (report.questions) {
        printer.newPage();
        ReportPainter::PaintPaged(painter, printer, page, *report.questions, page.top());
    }
    painter.end();
    return true;
}

bool SavePdf(const QString &path, const QSqlDatabase &db, const JournalFilter &filter,
    const JournalReport &report, const TestNames &names, QString *error)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setOutputFileName(path);
    if (!Print(printer, db, filter, report, names, error))
        return false;
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0) {
        if (error)
            *error = QStringLiteral("Не удалось записать файл «%1».").arg(path);
        return false;
    }
    return true;
}

} // namespace ListPrinter
