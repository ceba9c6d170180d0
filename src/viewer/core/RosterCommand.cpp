#include "viewer/core/RosterCommand.h"

#include "viewer/core/ClassRoster.h"
#include "viewer/core/JournalAccess.h"
#include "viewer/core/JournalCommand.h"

#include <QFile>
#include <QSqlDatabase>

namespace RosterCommand {

namespace {

const QString Connection = QStringLiteral("testmark-journal-roster");

// No class's list is this long; a file that is must be something else.
constexpr qint64 LongestFile = 4 * 1024 * 1024;

int Say(ConsoleStream &err, const QString &reason)
{
    err << QStringLiteral("testmark-journal: ") << reason << QLatin1Char('\n');
    err.Flush();
    return JournalCommand::Failed;
}

} // namespace

int Run(const JournalArguments &arguments, ConsoleStream &out, ConsoleStream &err)
{
    QFile file(arguments.rosterFile);
    if (!file.open(QIODevice::ReadOnly))
        return Say(err,
            QStringLiteral("не удалось открыть файл «%1»: %2").arg(arguments.rosterFile, file.errorString()));
    const QByteArray bytes = file.read(LongestFile + 1);
    if (bytes.size() > LongestFile)
        return Say(
            err, QStringLiteral("файл «%1» слишком велик для списка класса").arg(arguments.rosterFile));
    ClassRoster roster;
    roster.className = arguments.rosterClass.value_or(QString());
    roster.schoolYear = ClassRoster::SchoolYearOf(QDate::currentDate());
    roster.students = ClassRoster::ReadNames(ClassRoster::DecodeFile(bytes));

    int result = JournalCommand::Failed;
    {
        const JournalState state = JournalAccess::Open(arguments.journal, Connection);
        QSqlDatabase db = QSqlDatabase::database(Connection, false);
        QString error;
        if (!state.Readable()) {
            Say(err, state.message);
        } else if (!ClassRoster::Save(db, roster, &error)) {
            Say(err, error);
        } else {
            out << QStringLiteral("Список %1 на %2 учебный год записан в журнал, учеников: %3\n")
                       .arg(roster.className.simplified(), ClassRoster::SchoolYearText(roster.schoolYear))
                       .arg(roster.students.size());
            for (const QString &student : roster.students)
                out << student << QLatin1Char('\n');
            out.Flush();
            result = JournalCommand::Found;
        }
    }
    QSqlDatabase::removeDatabase(Connection);
    return result;
}

} // namespace RosterCommand
