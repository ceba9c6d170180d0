#pragma once

#include "viewer/core/AttemptRow.h"
#include "viewer/core/JournalFilter.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <vector>

class QPrinter;

// The attempts list on paper or in a PDF file: a title that says what was filtered, then the window's columns
// as a table, every attempt through the filter (not only the rows the window has read so far). The rows are
// read one at a time and drawn page by page, so that a journal of any size prints in bounded memory; the
// header row comes again on every page.
namespace ListPrinter {

// How a print ended.
enum class Outcome { Done, Failed, Cancelled };
// Told how many rows are on paper so far, every few rows; says false to stop.
using Progress = std::function<bool(qint64 rows)>;

QString Html(const QString &title, const std::vector<AttemptRow> &rows);
// Failed, with the reason in Russian, when the journal cannot be read or the printer cannot be written.
Outcome Print(QPrinter &printer, const QSqlDatabase &db, const JournalFilter &filter, const QString &title,
    QString *error, const Progress &progress = {});
// The same into a PDF file; a file left unfinished by a failure or a cancel is removed.
Outcome SavePdf(const QString &path, const QSqlDatabase &db, const JournalFilter &filter,
    const QString &title, QString *error, const Progress &progress = {});

} // namespace ListPrinter
