/*
 * Collects the test files of the given folders, opens the journal and stores their keys, turning
 * the outcome into an exit code. No connection is opened until a test file is found, and nothing
 * is stored until the journal is readable and accepts keys. Run removes the named connection after
 * Store has returned.
 */
#include "viewer/core/KeysCommand.h"

#include "viewer/core/JournalAccess.h"
#include "viewer/core/TestCatalog.h"

#include <QSqlDatabase>

namespace KeysCommand {

namespace {

const QString Connection = QStringLiteral("testmark-journal-keys");

int Fail(ConsoleStream &err, const QString &reason)
{
    err << QStringLiteral("testmark-journal: ") << reason << QLatin1Char('\n');
    err.Flush();
    return Failed;
}

int Store(const JournalArguments &options, ConsoleStream &out, ConsoleStream &err)
{
    TestCatalog catalog;
    int found = 0;
    for (const QString &folder : options.keyFolders)
        found += catalog.AddFolder(folder);
    if (found == 0) {
        err << QStringLiteral("testmark-journal: в папке %1 нет файлов «Тест.txt»\n")
                   .arg(options.keyFolders.join(QStringLiteral(", ")));
        err.Flush();
        return NoTestFile;
    }
    const JournalState state = JournalAccess::Open(options.journal, Connection);
    if (!state.Readable())
        return Fail(err, state.message);
    // With false Qt hands out the connection as it stands and does not try to open it again.
    QSqlDatabase db = QSqlDatabase::database(Connection, false);
    if (!TestCatalog::MayStoreKeys(db))
        return Fail(err,
            QStringLiteral(
                "ключи тестов хранит только сервер журнала (PostgreSQL), и сохраняет их роль учителя "
                "(testmark_teacher); журнал %1 их не принимает")
                .arg(state.where));
    QString error;
    const int stored = catalog.StoreKeys(db, state.where, &error);
    out << QStringLiteral("Найдено тестов: %1; их ключи на сервере журнала: %2\n").arg(found).arg(stored);
    out.Flush();
    // The counts go out before the error is looked at, so a failure still prints them.
    return error.isEmpty() ? Stored : Fail(err, error);
}

} // namespace

int Run(const JournalArguments &arguments, ConsoleStream &out, ConsoleStream &err)
{
    const int result = Store(arguments, out, err);
    // Store's local database handle is gone by now; Qt warns of a connection still in use when one
    // is alive.
    QSqlDatabase::removeDatabase(Connection);
    return result;
}

} // namespace KeysCommand
