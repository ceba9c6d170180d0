#pragma once

#include "viewer/core/AttemptRow.h"

#include <QString>
#include <QStringList>

// The columns of the attempts list, in the order the window, the printout, the command line and the CSV
// file show them, with the texts they show. Times are local.
namespace AttemptColumns {

enum Column { Time, Student, Class, Correct, Percent, Mark, Finished, Host, Attempt, Count };

QString Header(int column);
QString Text(const AttemptRow &row, int column);
// The SQL expression that orders by a column, over the columns of the attempts query.
QString OrderExpression(int column);

QString LocalTime(const QDateTime &utc);
QString FinishedText(bool finished);
// "2 из 3" for the second of three attempts; empty for a single attempt.
QString AttemptText(const AttemptRow &row);

} // namespace AttemptColumns
