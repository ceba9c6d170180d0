#pragma once

#include "viewer/core/AttemptRow.h"
#include "viewer/core/AttemptsPass.h"
#include "viewer/core/JournalFilter.h"
#include "viewer/core/JournalReport.h"
#include "viewer/core/TestNames.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>

class PagedSheet;
class QPrinter;

// The attempts list on paper or in a PDF file: a heading that says what was printed (test, class, dates),
// the class's figures, the window's columns as a table of every attempt through the filter in the window's
// order (not only the rows the window has read so far), and how each question went as a second part on a page
// of its own. The rows are read one at a time and drawn page by page, so that a journal of any size prints in
// bounded memory; the header row comes again on every page.
namespace ListPrinter {

// How a print ended.
enum class Outcome { Done, Failed, Cancelled };
// Told how many rows are on paper so far, every few rows; says false to stop.
using Progress = std::function<bool(qint64 rows)>;

// Failed, with the reason in Russian, when the journal cannot be read or the printer cannot be written. The
// attempts come in `order`, as the window's list is sorted.
Outcome Print(QPrinter &printer, const QSqlDatabase &db, const JournalFilter &filter,
    const JournalReport &report, const TestNames &names, QString *error, const Progress &progress = {},
    const AttemptsPass::Order &order = {});
// The same into a PDF file; a file left unfinished by a failure or a cancel is removed.
Outcome SavePdf(const QString &path, const QSqlDatabase &db, const JournalFilter &filter,
    const JournalReport &report, const TestNames &names, QString *error, const Progress &progress = {},
    const AttemptsPass::Order &order = {});
// The list alone under a title, its tests named by their keys.
Outcome SavePdf(const QString &path, const QSqlDatabase &db, const JournalFilter &filter,
    const QString &title, QString *error, const Progress &progress = {});

// A table of a few rows (the figures, the questions) whole, under its title; its cells wrap.
void PutTable(PagedSheet &sheet, const ReportTable &table);
// The window's two charts as the questions page shows them, drawn at twice a screen's size for paper; the
// questions' chart `width` pixels wide on the screen.
void PutCharts(
    PagedSheet &sheet, const std::vector<QuestionStat> &stats, const MarkCounts &marks, int width = 540);

} // namespace ListPrinter
