#include "viewer/window/ListPrinter.h"

#include "viewer/core/AttemptColumns.h"
#include "viewer/core/AttemptsQuery.h"
#include "viewer/window/PagedSheet.h"
#include "viewer/window/RetakeDelegate.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>

namespace ListPrinter {

namespace {

// How often the progress is told, in rows.
constexpr qint64 ProgressStep = 200;

// The student's name takes the room of three narrow columns.
std::vector<double> ColumnWidths()
{
    std::vector<double> widths;
    for (int column = 0; column < AttemptColumns::Count; ++column)
        widths.push_back(column == AttemptColumns::Student ? 3.0
                : column == AttemptColumns::Time           ? 1.6
                                                           : 1.0);
    return widths;
}

QString CannotWrite(const QPrinter &printer)
{
    return printer.outputFileName().isEmpty()
        ? QStringLiteral("Не удалось напечатать журнал: принтер не принял задание.")
        : QStringLiteral("Не удалось записать файл «%1».").arg(printer.outputFileName());
}

} // namespace

Outcome Print(QPrinter &printer, const QSqlDatabase &db, const JournalFilter &filter, const QString &title,
    QString *error, const Progress &progress)
{
    PagedSheet sheet(&printer);
    if (!sheet.IsOpen()) {
        if (error)
            *error = CannotWrite(printer);
        return Outcome::Failed;
    }
    sheet.Line(title, true);
    QStringList headers;
    for (int column = 0; column < AttemptColumns::Count; ++column)
        headers << AttemptColumns::Header(column);
    sheet.BeginTable(headers, ColumnWidths());
    qint64 rows = 0;
    bool cancelled = false;
    const bool read = AttemptsQuery::ForEachWhile(
        db, filter,
        [&](const AttemptRow &row) {
            QStringList cells;
            for (int column = 0; column < AttemptColumns::Count; ++column)
                cells << AttemptColumns::Text(row, column);
            sheet.Row(cells, row.IsRetake() ? RetakeDelegate::Tint() : QColor());
            ++rows;
            if (progress && rows % ProgressStep == 0 && !progress(rows))
                cancelled = true;
            return !cancelled;
        },
        error);
    if (!read || cancelled) {
        sheet.Abort();
        printer.abort();
        return cancelled && read ? Outcome::Cancelled : Outcome::Failed;
    }
    sheet.EndTable();
    sheet.Line(QStringLiteral("Попыток: %1").arg(rows));
    if (!sheet.Finish() || printer.printerState() == QPrinter::Error) {
        if (error)
            *error = CannotWrite(printer);
        return Outcome::Failed;
    }
    if (progress)
        progress(rows);
    return Outcome::Done;
}

Outcome SavePdf(const QString &path, const QSqlDatabase &db, const JournalFilter &filter,
    const QString &title, QString *error, const Progress &progress)
{
    {
        // A file that cannot be written is said before anything is read, and stays as it was.
        QFile probe(path);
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
    printer.setDocName(title);
    Outcome outcome = Print(printer, db, filter, title, error, progress);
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

} // namespace ListPrinter
