#include "viewer/window/AnalysisPrinter.h"

#include "viewer/window/ListPrinter.h"
#include "viewer/window/PagedSheet.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPrinter>

namespace AnalysisPrinter {

namespace {

// The smallest text a page is shrunk to before it is left to run onto a second.
constexpr double SmallestPointSize = 7.5;

// Draws the page with its text at `pointSize`.
bool Draw(QPagedPaintDevice *device, const WorkAnalysis &analysis, const TestFileInfo *file, double pointSize,
    int *pages)
{
    PagedSheet sheet(device, pointSize);
    if (!sheet.IsOpen())
        return false;
    sheet.Line(QStringLiteral("Анализ работы"), true);
    for (const QString &line : analysis.heading)
        sheet.Line(line);
    ListPrinter::PutTable(sheet, analysis.FiguresTable());
    for (const QString &line : analysis.RosterLines())
        sheet.Line(line);
    // Drawn wider than in the list's print, so that they take less of the page's height.
    ListPrinter::PutCharts(sheet, analysis.stats, analysis.whole.marks, 800);
    ListPrinter::PutTable(sheet, analysis.QuestionsTable(file));
    if (!analysis.changes.empty())
        ListPrinter::PutTable(sheet, analysis.ChangesTable());
    if (pages)
        *pages = sheet.Pages();
    return sheet.Finish();
}

// How many pages the page takes at `pointSize` on a device laid out as `device` is, drawn into memory.
int PagesAt(
    QPagedPaintDevice *device, const WorkAnalysis &analysis, const TestFileInfo *file, double pointSize)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageLayout(device->pageLayout());
    writer.setResolution(device->logicalDpiY());
    int pages = 0;
    return Draw(&writer, analysis, file, pointSize, &pages) ? pages : 0;
}

} // namespace

bool Print(QPagedPaintDevice *device, const WorkAnalysis &analysis, const TestFileInfo *file, int *pages)
{
    // A lesson is read on one sheet: when its page would run onto a second (many retakes, long lists of
    // those who did not write), its text gets a little smaller, down to SmallestPointSize.
    double pointSize = PagedSheet::PointSize;
    while (pointSize > SmallestPointSize && PagesAt(device, analysis, file, pointSize) > 1)
        pointSize -= 0.5;
    return Draw(device, analysis, file, pointSize, pages);
}

bool SavePdf(const QString &path, const WorkAnalysis &analysis, const TestFileInfo *file, QString *error)
{
    {
        // A file that cannot be written is said before anything is drawn, and stays as it was.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Append)) {
            if (error)
                *error = QStringLiteral("Не удалось записать файл «%1»: %2").arg(path, probe.errorString());
            return false;
        }
    }
    bool written = false;
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        printer.setOutputFileName(path);
        written = Print(&printer, analysis, file) && printer.printerState() != QPrinter::Error;
    }
    if (written && QFileInfo(path).size() > 0)
        return true;
    QFile::remove(path); // half a file is worse than none
    if (error)
        *error = QStringLiteral("Не удалось записать файл «%1».").arg(path);
    return false;
}

} // namespace AnalysisPrinter
