#pragma once

#include <QSqlDatabase>
#include <QString>

// A teacher's rulings on attempts: set aside as void (a test run by mistake, a forged row) or made to count
// again. Each ruling is a row added to the journal's table voids, never changed or removed; the newest row
// of an attempt holds. On the school's server only the teachers' role may add them.
namespace Rulings {

// The longest reason the journal keeps.
inline constexpr int LongestReason = 1000;

// Adds a ruling. False with a Russian reason when the reason is missing (a void needs one) or too long, the
// journal has no rulings (an older one), or the database refuses, such as for a role that is not the
// teachers'.
bool Record(QSqlDatabase &db, const QString &attemptId, bool setAside, const QString &reason, QString *error);
// Who rules: the account that runs the viewer, as the journal records it.
QString Teacher();

} // namespace Rulings
