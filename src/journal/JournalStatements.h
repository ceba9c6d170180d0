#pragma once

#include <QStringList>

// The statements that make the journal's tables, by dialect and version (JournalDatabase runs them).
namespace JournalStatements {

// Version 1 in SQLite: the tables as the program first made them.
QStringList SqliteVersion1();
// From version 1 to 2 in SQLite.
QStringList SqliteVersion2();
// The classes' lists and the hand matches to them, made by every version.
QStringList SqliteRosters();
// The indexes the viewer reads through, made by every version.
QStringList SqliteIndexes();
// The attempts of each student, class and test, kept by triggers; made by every version, with the first
// count.
QStringList SqliteCounts();
// A query whose one value is 3 when the triggers that keep the counts are there.
QString SqliteCountsKept();
// The journal's part of the administrator's setup file for PostgreSQL, carried within the library.
QStringList Postgresql();

} // namespace JournalStatements
