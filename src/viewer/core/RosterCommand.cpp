/*
 * Reads a class list from a file, saves it in the journal for the current school year and prints
 * the names taken. Each failing step reports its reason and leads to the failure code.
 */
#include "viewer/core/RosterCommand.h"

#include "viewer/core/ClassRoster.h"
#include "viewer/core/JournalAccess.h"
#include "viewer/core/JournalCommand.h"
#include "viewer/core/ShownText.h"

#include <QSqlDatabase>

namespace RosterCommand {

namespace {

const QString Connection = QStringLiteral("testmark-journal-roster");

} // namespace

int Run(const JournalArguments &arguments, ConsoleStream &out, ConsoleStream &err)
{
    QString reason;
    const std::optional<QStringList> names = ClassRoster::ReadFile(arguments.rosterFile, &reason);
    if (!names)
        return JournalCommand::Refuse(err, reason);
    ClassRoster roster;
    // A missing class becomes an empty name here; whether that is accepted is left to Save.
    roster.className = arguments.rosterClass.value_or(QString());
    roster.schoolYear = ClassRoster::SchoolYearOf(QDate::currentDate());
    roster.students = *names;

    int result = JournalCommand::Failed;
    {
        const JournalState state = JournalAccess::Open(arguments.journal, Connection);
        // The false keeps Qt from opening the connection by itself, so `state` alone tells whether
        // the journal can be used.
        QSqlDatabase db = QSqlDatabase::database(Connection, false);
        QString error;
        if (!state.Readable()) {
            JournalCommand::Refuse(err, state.message);
        } else if (!ClassRoster::Save(db, roster, &error)) {
            JournalCommand::Refuse(err, error);
        } else {
            out << QStringLiteral("Список %1 на %2 учебный год записан в журнал, учеников: %3\n")
                       .arg(roster.className.simplified(), ClassRoster::SchoolYearText(roster.schoolYear))
                       .arg(roster.students.size());
            for (const QString &student : roster.students)
                out << ShownText::OneLine(student) << QLatin1Char('\n');
            out.Flush();
            result = JournalCommand::Found;
        }
    }
    // Qt requires that no QSqlDatabase object still uses a connection being removed, hence the
    // inner block that ends `db` first.
    QSqlDatabase::removeDatabase(Connection);
    return result;
}

} // namespace RosterCommand
