#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariantList>

// The tables the teacher's role adds rows to (the classes' lists, the matches, the joined versions), which a
// journal written before they were may lack.
namespace TeacherTables {

// Whether the database refused for want of the table.
bool Missing(const QSqlError &failure);
// Runs one insert with its values bound. An SQLite journal of this version written before it had the table
// gets it first, as the program would give it when it next records an attempt there. False with the
// database's refusal in *failure.
bool Insert(QSqlDatabase &db, const QString &sql, const QVariantList &values, QSqlError *failure);

} // namespace TeacherTables
