/*
 * Lays a journal report out on a PagedSheet and sends it to a printer or a PDF file. Print() does
 * the drawing: heading, figures and charts come from the finished report, while the attempts are
 * streamed from the database in between, before the part about questions. SavePdf() wraps it with
 * a check that the file can be written, the printer's setup and the removal of an unfinished file.
 * Cancelling travels through the progress callback, whose false stops the query.
 */
#include "viewer/window/ListPrinter.h"

#include "viewer/core/AttemptsPass.h"
#include "viewer/window/MarksChart.h"
#include "viewer/window/PagedSheet.h"
#include "viewer/window/QuestionChart.h"
#include "viewer/window/RetakeDelegate.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>

namespace ListPrinter {

namespace {

// How often the progress is told, in rows.
constexpr qint64 ProgressStep = 200;

// An empty output file name means a real printer, so the message speaks of the job and not of a
// file.
QString CannotWrite(const QPrinter &printer)
{
    return printer.outputFileName().isEmpty()
        ? QStringLiteral("Не удалось напечатать журнал: принтер не принял задание.")
        : QStringLiteral("Не удалось записать файл «%1».").arg(printer.outputFileName());
}

} // namespace

void PutTable(PagedSheet &sheet, const ReportTable &table)
{
    if (!table.title.isEmpty())
        sheet.Line(table.title, true);
    sheet.BeginTable(table.headers, table.widths);
    std::vector<QColor> tints;
    // One colour for each row, in step with table.rows; an invalid QColor marks a row without a
    // tint.
    for (std::size_t row = 0; row < table.rows.size(); ++row)
        tints.push_back(table.Tinted(row) ? RetakeDelegate::Tint() : QColor());
    sheet.WrappedRows(table.rows, tints);
    sheet.EndTable();
}

void PutCharts(
    PagedSheet &sheet, const std::vector<QuestionStat> &stats, const MarkCounts &marksCounted, int width)
{
    // The charts are widgets that are never shown: they are sized by hand and rendered into
    // images, and can go when this function returns because the images hold their own pixels.
    QuestionChart questions;
    questions.SetStats(stats);
    MarksChart marks;
    marks.SetMarks(marksCounted);
    const QSize questionsSize(width, questions.sizeHint().height());
    // A third of the questions' chart in width, with the height kept between 140 and 300. For a
    // width of 540 that gives 180, and a questions' chart 420 high gives 300.
    const QSize marksSize(width / 3, std::max(140, std::min(questionsSize.height(), 300)));
    std::vector<QImage> images;
    for (const auto &[chart, size] : {std::pair<QWidget *, QSize> {&questions, questionsSize},
             std::pair<QWidget *, QSize> {&marks, marksSize}}) {
        chart->resize(size);
        // Twice the pixels with a device pixel ratio of 2: a chart 540 wide is painted in its
        // usual coordinates onto 1080 pixels, so it gets sharper, not smaller.
        QImage image(size * 2, QImage::Format_RGB32);
        image.setDevicePixelRatio(2);
        image.fill(Qt::white);
        chart->render(&image);
        images.push_back(image);
    }
    sheet.Line(QStringLiteral("%1; %2").arg(questions.accessibleName(), marks.accessibleName()), true);
    // The proportion 3 to 1 follows from the widths above, as the second chart is a third of the
    // first.
    sheet.Pictures(images, {3, 1});
}

// The order of the steps is the order on paper, since the sheet is written from front to back. The
// optional parts (figures, marks, questions) are left out when the report doesn't have them.
Outcome Print(QPrinter &printer, const QSqlDatabase &db, const JournalFilter &filter,
    const JournalReport &report, const TestNames &names, QString *error, const Progress &progress,
    const AttemptsPass::Order &order)
{
    PagedSheet sheet(&printer);
    if (!sheet.IsOpen()) {
        if (error)
            *error = CannotWrite(printer);
        return Outcome::Failed;
    }
    sheet.Line(report.title, true);
    for (const QString &line : report.heading)
        sheet.Line(line);
    if (report.figures)
        PutTable(sheet, *report.figures);
    for (const QString &line : report.rosterLines)
        sheet.Line(line);
    if (report.marks)
        PutCharts(sheet, report.stats, *report.marks);
    // The attempts go one by one from the query onto the pages: only the row at hand is kept.
    ReportTable attempts = JournalReport::AttemptsTable(filter);
    sheet.Line(attempts.title, true);
    sheet.BeginTable(attempts.headers, attempts.widths);
    qint64 rows = 0;
    bool cancelled = false;
    const bool read = AttemptsPass::ForEachWhile(
        db, filter,
        [&](const AttemptRow &row) {
            // The table is reused as a holder for one row, which is why the tint and the grey are
            // asked for row 0. Rows, tinted and greyed must be cleared together, or row 0 would
            // describe an earlier attempt.
            JournalReport::AddAttempt(attempts, row);
            sheet.Row(attempts.rows.back(), attempts.Tinted(0) ? RetakeDelegate::Tint() : QColor(),
                attempts.Greyed(0));
            attempts.rows.clear();
            attempts.tinted.clear();
            attempts.greyed.clear();
            ++rows;
            // With 450 attempts the callback is asked after 200 and 400, then told 450 at the end.
            // An empty callback never cancels.
            if (progress && rows % ProgressStep == 0 && !progress(rows))
                cancelled = true;
            return !cancelled;
        },
        error, &names, order);
    if (!read || cancelled) {
        sheet.Abort();
        printer.abort();
        // A failed read outranks a cancel, so the caller doesn't miss the error.
        return cancelled && read ? Outcome::Cancelled : Outcome::Failed;
    }
    sheet.EndTable();
    sheet.Line(QStringLiteral("Попыток: %1").arg(rows));
    if (report.questions) {
        sheet.PageBreak();
        PutTable(sheet, *report.questions);
        for (const QString &line : report.powerLines)
            sheet.Line(line);
    }
    // Some write errors show only when the document is closed, so both the sheet's result and the
    // printer's state are checked before success is reported.
    if (!sheet.Finish() || printer.printerState() == QPrinter::Error) {
        if (error)
            *error = CannotWrite(printer);
        return Outcome::Failed;
    }
    // The pages are finished by now, so the answer is ignored and a late cancel changes nothing.
    if (progress)
        progress(rows);
    return Outcome::Done;
}

Outcome SavePdf(const QString &path, const QSqlDatabase &db, const JournalFilter &filter,
    const JournalReport &report, const TestNames &names, QString *error, const Progress &progress,
    const AttemptsPass::Order &order)
{
    {
        // A file that cannot be written is said before anything is read, and stays as it was.
        QFile probe(path);
        // Append keeps the present contents, where WriteOnly alone would truncate them. The
        // enclosing block closes the file again before the printer opens the same path.
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Append)) {
            if (error)
                *error = QStringLiteral("Не удалось записать файл «%1»: %2").arg(path, probe.errorString());
            return Outcome::Failed;
        }
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setOutputFileName(path);
    printer.setDocName(report.title);
    Outcome outcome = Print(printer, db, filter, report, names, error, progress, order);
    // Print() can report success while nothing reached the disk; an empty or absent file has size
    // 0 and counts as a failure.
    if (outcome == Outcome::Done && QFileInfo(path).size() == 0) {
        if (error)
            *error = QStringLiteral("Не удалось записать файл «%1».").arg(path);
        outcome = Outcome::Failed;
    }
    // Half a file is worse than none.
    if (outcome != Outcome::Done)
        QFile::remove(path);
    return outcome;
}

Outcome SavePdf(const QString &path, const QSqlDatabase &db, const JournalFilter &filter,
    const QString &title, QString *error, const Progress &progress)
{
    // Without figures, marks or questions in the report, Print() gives only the title, the
    // attempts and their count.
    JournalReport report;
    report.title = title;
    return SavePdf(path, db, filter, report, TestNames(), error, progress);
}

} // namespace ListPrinter
