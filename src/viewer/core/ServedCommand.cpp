/*
 * Carries out one served-lesson command and turns its outcome into an exit code. Run opens the
 * journal under a fixed connection name and refuses one that cannot be read or is not PostgreSQL;
 * RunOn then picks the ServedLessons call that the parsed arguments ask for. Results go to out,
 * while reasons go to err through Say.
 */
#include "viewer/core/ServedCommand.h"

#include "base/FilePath.h"
#include "viewer/core/JournalAccess.h"
#include "viewer/core/JournalCommand.h"
#include "viewer/core/ServedLessons.h"
#include "viewer/core/ShownText.h"

#include <QSqlDatabase>

namespace ServedCommand {

namespace {

const QString Connection = QStringLiteral("testmark-journal-served");

// Flushes out first, so that lines already printed come before the reason when both streams share
// a terminal. Returns the code it was given, so a caller reports and returns in one statement.
int Say(ConsoleStream &out, ConsoleStream &err, const QString &reason, int code)
{
    out.Flush();
    err << QStringLiteral("testmark-journal: ") << reason << QLatin1Char('\n');
    err.Flush();
    return code;
}

int RunOn(QSqlDatabase &db, const JournalArguments &arguments, ConsoleStream &out, ConsoleStream &err)
{
    using Served = JournalArguments::Served;
    QString error;
    switch (arguments.served) {
    case Served::Publish: {
        const std::optional<ServedLessons::Replay> replay
            = ServedLessons::Read(FilePathFromText(arguments.servedValue), &error);
        // A failed Read skips Publish, so error still holds the reading's reason when the check
        // below reports it.
        const std::optional<ServedLessons::Published> published
            = replay ? ServedLessons::Publish(db, *replay, arguments.title, &error) : std::nullopt;
        if (!published)
            return Say(out, err, error, JournalCommand::Failed);
        out << (published->before ? QStringLiteral("Тест уже опубликован: %1\t%2\n")
                                  : QStringLiteral("Опубликован тест %1\t%2\n"))
                   .arg(published->number)
                   .arg(ShownText::OneLine(published->title));
        return JournalCommand::Found;
    }
    case Served::Published: {
        const std::optional<QStringList> lines = ServedLessons::List(db, &error);
        if (!lines)
            return Say(out, err, error, JournalCommand::Failed);
        out << QStringLiteral("Номер\tНазвание\tВопросов\tОпубликован\tSHA-256\n");
        for (const QString &line : *lines)
            out << ShownText::OneLine(line.section(QLatin1Char('\t'), 0, 0)) << QLatin1Char('\t')
                << ShownText::OneLine(line.section(QLatin1Char('\t'), 1, 1)) << QLatin1Char('\t')
                << line.section(QLatin1Char('\t'), 2) << QLatin1Char('\n');
        // The header is already written by now, so an empty list still prints it before the
        // message.
        if (lines->isEmpty())
            return Say(out, err, QStringLiteral("опубликованных тестов нет"), JournalCommand::NothingFound);
        return JournalCommand::Found;
    }
    case Served::Open: {
        const std::optional<qint64> lesson = ServedLessons::Open(
            db, arguments.servedValue, arguments.filter.className, arguments.room, arguments.minutes, &error);
        if (!lesson)
            return Say(out, err, error, JournalCommand::Failed);
        out << QStringLiteral("Открыт урок %1\n").arg(*lesson);
        return JournalCommand::Found;
    }
    case Served::Close: {
        const std::optional<int> closed = ServedLessons::Close(db, arguments.room, &error);
        if (!closed)
            return Say(out, err, error, JournalCommand::Failed);
        if (*closed == 0)
            return Say(out, err, QStringLiteral("открытого урока нет"), JournalCommand::NothingFound);
        out << QStringLiteral("Урок закрыт\n");
        return JournalCommand::Found;
    }
    // The room is dereferenced unchecked, so whoever fills the arguments must set it along with
    // Served::Room.
    case Served::Room:
        if (!ServedLessons::SetRoom(db, *arguments.room, arguments.addresses, &error))
            return Say(out, err, error, JournalCommand::Failed);
        // Both texts go in one arg call, so that a "%2" inside the room's name is not taken for
        // the second place.
        out << QStringLiteral("Кабинет «%1»: %2\n")
                   .arg(ShownText::OneLine(*arguments.room), arguments.addresses.join(QStringLiteral(", ")));
        return JournalCommand::Found;
    case Served::None:
        break;
    }
    return JournalCommand::Failed;
}

} // namespace

int Run(const JournalArguments &arguments, ConsoleStream &out, ConsoleStream &err)
{
    int result = JournalCommand::Failed;
    {
        // The block ends the life of db before removeDatabase below: Qt warns, and queries stop
        // working, when a connection is removed while a handle to it is still in use.
        const JournalState state = JournalAccess::Open(arguments.journal, Connection);
        // With false the connection is taken as JournalAccess left it, with no second attempt to
        // open it.
        QSqlDatabase db = QSqlDatabase::database(Connection, false);
        if (!state.Readable())
            result = Say(out, err, state.message, JournalCommand::Failed);
        else if (db.driverName() != QStringLiteral("QPSQL"))
            result = Say(out, err, QStringLiteral("уроки проводит только сервер школы (журнал PostgreSQL)"),
                JournalCommand::Failed);
        else
            result = RunOn(db, arguments, out, err);
    }
    QSqlDatabase::removeDatabase(Connection);
    return result;
}

} // namespace ServedCommand
