#pragma once

#include "viewer/core/AttemptRow.h"
#include "viewer/core/JournalFilter.h"
#include "viewer/core/JournalReport.h"
#include "viewer/core/TestNames.h"

#include <QSqlDatabase>
#include <QString>
#include <vector>

class QPrinter;

// The attempts list on paper or in a PDF file: a heading that says what was printed (test, class, dates),
// the class's figures, the window's columns as a table of every attempt through the filter (not only the
// rows the window has read so far), and how each question went as a second part on a page of its own.
namespace ListPrinter {

// False, with the reason in Russian, when the journal cannot be read or the printer cannot be used.
bool Print(QPrinter &printer, const QSqlDatabase &db, const JournalFilter &filter,
    const JournalReport &report, const TestNames &names, QString *error);
bool SavePdf(const QString &path, const QSqlDatabase &db, const JournalFilter &filter,
    const JournalReport &report, const TestNames &names, QString *error);

} // namespace ListPrinter
