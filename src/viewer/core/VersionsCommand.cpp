/*
 * Joins two tests in the journal as versions of one test, or takes them apart, then prints the
 * versions that now count together. Run opens the journal under a named connection and hands it to
 * Store, which resolves the typed names to hashes, saves the change and reads the joins back for
 * the printout. Each failure goes through JournalCommand::Refuse, whose result becomes the exit
 * code.
 */
#include "viewer/core/VersionsCommand.h"

#include "viewer/core/JournalAccess.h"
#include "viewer/core/JournalCommand.h"
#include "viewer/core/TestCatalog.h"
#include "viewer/core/TestChoice.h"
#include "viewer/core/TestJoins.h"
#include "viewer/core/TestVersions.h"

#include <QSqlDatabase>

namespace VersionsCommand {

namespace {

const QString Connection = QStringLiteral("testmark-journal-versions");

int Store(QSqlDatabase &db, const JournalArguments &arguments, ConsoleStream &out, ConsoleStream &err,
    const TestCatalog *catalog)
{
    TestNames names = TestNames::Load(db);
    // The catalog's names take the place of the journal's, both for resolving what was typed and
    // for the messages.
    if (catalog)
        names = catalog->Names();
    QString error;
    QStringList tests;
    for (const QString &name : arguments.versionTests) {
        const std::optional<QString> test = TestChoice::Resolve(db, name, names, catalog, &error);
        if (!test)
            return JournalCommand::Refuse(err, error);
        // Later steps read tests[0] and tests[1], so versionTests must hold at least two names.
        tests << *test;
    }
    // A test named by its file or title gets the start of its hash too, which tells versions apart.
    const auto named = [&](const QString &sha256) {
        const QString name = names.Of(sha256);
        return name == TestFileInfo::ShortHash(sha256)
            ? QStringLiteral("«%1»").arg(name)
            : QStringLiteral("«%1» (%2)").arg(name, TestFileInfo::ShortHash(sha256));
    };
    const bool join = arguments.joinVersions.value_or(true);
    // Taking apart needs a join listed directly between the two tests; without one the command
    // refuses before anything is written.
    if (!join) {
        const std::optional<TestJoins> joins = TestJoins::Load(db, &error);
        if (!joins)
            return JournalCommand::Refuse(err, error);
        if (!joins->Direct(tests[0]).contains(tests[1]))
            return JournalCommand::Refuse(err,
                QStringLiteral("тесты %1 и %2 не отмечены как версии одного теста")
                    .arg(named(tests[0]), named(tests[1])));
    }
    if (!TestJoins::Save(db, tests[0], tests[1], join, &error))
        return JournalCommand::Refuse(err, error);
    // Read again after Save, so that the groups printed below include the change.
    const std::optional<TestJoins> joins = TestJoins::Load(db, &error);
    if (!joins)
        return JournalCommand::Refuse(err, error);
    out << (join ? QStringLiteral("Тесты %1 и %2 отмечены в журнале как версии одного теста.\n")
                 : QStringLiteral("Тесты %1 и %2 больше не отмечены как версии одного теста.\n"))
               .arg(named(tests[0]), named(tests[1]));
    // After a join one group covers both tests, so the loop stops after the first; taken apart,
    // each test shows its own group.
    for (const QString &test : tests) {
        const TestVersions::Group group = TestVersions::GroupOf(catalog, *joins, test);
        QStringList versions;
        for (const QString &hash : group.hashes)
            versions << named(hash);
        out << (group.hashes.size() > 1
                ? QStringLiteral("Версии теста: %1\n").arg(versions.join(QStringLiteral(", ")))
                : QStringLiteral("У теста %1 нет других версий.\n").arg(versions.front()));
        if (join)
            break; // one test now
    }
    out.Flush();
    return JournalCommand::Found;
}

} // namespace

int Run(const JournalArguments &arguments, ConsoleStream &out, ConsoleStream &err, const TestCatalog *catalog)
{
    int result = JournalCommand::Failed;
    {
        const JournalState state = JournalAccess::Open(arguments.journal, Connection);
        QSqlDatabase db = QSqlDatabase::database(Connection, false);
        result = state.Readable() ? Store(db, arguments, out, err, catalog) : JournalCommand::Refuse(err, state.message);
    }
    // The inner block has ended by now, so the QSqlDatabase handle is gone; Qt requires this
    // before a connection is removed.
    QSqlDatabase::removeDatabase(Connection);
    return result;
}

} // namespace VersionsCommand
