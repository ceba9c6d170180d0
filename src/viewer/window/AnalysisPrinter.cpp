#include "viewer/window/AnalysisPrinter.h"

#include "viewer/window/ListPrinter.h"
#include "viewer/window/PagedSheet.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>

namespace AnalysisPrinter {

bool Print(QPagedPaintDevice *device, const WorkAnalysis &analysis, const TestFileInfo *file, int *pages)
{
    PagedSheet sheet(device);
    if (!sheet.IsOpen())
        return false;
    sheet.Line(QStringLiteral("Анализ работы"), true);
    for (const QString &line : analysis.heading)
        sheet.Line(line);
    ListPrinter::PutTable(sheet, analysis.FiguresTable());
    // Drawn wider than in the list's print, so that they take less of the page's height.
    ListPrinter::PutCharts(sheet, analysis.stats, analysis.whole.marks, 800);
    ListPrinter::PutTable(sheet, analysis.QuestionsTable(file));
    if (!analysis.changes.empty())
        ListPrinter::PutTable(sheet, analysis.ChangesTable());
    if (pages)
        *pages = sheet.Pages();
    return sheet.Finish();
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
