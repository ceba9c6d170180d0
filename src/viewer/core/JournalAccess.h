#pragma once

#include "journal/JournalPlaces.h"
#include "journal/JournalUri.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// Whether the journal can be shown, and if not, why, in words for the teacher.
struct JournalState {
    enum Kind {
        Ready, // attempts to show
        Empty, // a journal without a single attempt yet
        NotSet, // no journal setting anywhere
        BadSetting, // a setting that is no journal URI
        CannotOpen, // no such file, server unreachable, login refused
        NoJournal, // a database without the journal's tables
        MissingTable, // one of the two tables (or a column of it) is missing or cannot be read
        Newer, // written by a version of the program newer than this viewer
        NeedsPassword, // the server asks for a password and none is set: the window asks the teacher
    };
    Kind kind = NotSet;
    QString message; // Russian; empty when Ready
    QString where; // the journal as the teacher named it, without a password
    std::optional<JournalUri> uri; // the journal named, when a URI named it (to try again with a password)

    // The attempts list can be shown (it may still be empty).
    bool Readable() const { return kind == Ready || kind == Empty; }
};

// Opens the journal for reading: the journal named by the same settings as the program, the teacher's role on
// PostgreSQL. Reading never creates anything: an SQLite file that does not exist is reported, not made.
namespace JournalAccess {

// journalUri: the command line's "--journal URI", if given; else the journal of the other settings.
// places: where the teacher's setting is looked for (this system's, without the machine's lock; tests give
// their own).
JournalState Open(const std::optional<QString> &journalUri, const QString &connectionName,
    const JournalPlaces &places = JournalPlaces::ThisSystem().WithoutLock());
JournalState OpenUri(const JournalUri &uri, const QString &connectionName);
// Tells a readable journal from one that is empty, lacks a table or is newer than this viewer.
JournalState Probe(const QSqlDatabase &db, const QString &where);

} // namespace JournalAccess
