#pragma once

#include "viewer/core/AttemptRow.h"
#include "viewer/core/JournalFilter.h"

#include <QSqlDatabase>
#include <QString>
#include <vector>

class QPrinter;

// The attempts list on paper or in a PDF file: a title that says what was filtered, then the window's columns
// as a table, every attempt through the filter (not only the rows the window has read so far).
namespace ListPrinter {

QString Html(const QString &title, const std::vector<AttemptRow> &rows);
// False, with the reason in Russian, when the journal cannot be read.
bool Print(QPrinter &printer, const QSqlDatabase &db, const JournalFilter &filter, const QString &title,
    QString *error);
bool SavePdf(const QString &path, const QSqlDatabase &db, const JournalFilter &filter, const QString &title,
    QString *error);

} // namespace ListPrinter
