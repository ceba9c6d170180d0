#pragma once

#include "viewer/core/AttemptRow.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <span>

// The fields of an attempt with the texts they show, in one table for the attempts list (the window, the
// printout, the command line) and the CSV file. Times are local.
namespace AttemptColumns {

// The list's columns, in order.
enum Column { Time, Student, Class, Correct, Percent, Mark, Finished, Host, Attempt, Count };
// The column of a field that only the CSV file has.
constexpr int NoColumn = -1;

// One field: the CSV file writes every field; the list shows those with a column, in the same order and
// under the same header.
struct Field {
    QStringView header;
    int column = NoColumn; // a Column, or NoColumn
    QString (*value)(const AttemptRow &row) = nullptr; // as the CSV file writes it, before quoting
    bool typed = false; // typed by someone (a name, a class, a PC): kept from being read as a formula
    const char *order = nullptr; // the SQL expression that sorts the list by the column
    QString (*text)(const AttemptRow &row) = nullptr; // as the list shows it, where that is not the value
};
// Every field, in the CSV file's order.
std::span<const Field> Fields();

QString Header(int column);
QString Text(const AttemptRow &row, int column);
// The SQL expression that orders by a column, over the columns of the attempts query.
QString OrderExpression(int column);

QString LocalTime(const QDateTime &utc);
QString FinishedText(bool finished);
// "2 из 3" for the second of three attempts; empty for a single attempt.
QString AttemptText(const AttemptRow &row);

} // namespace AttemptColumns
