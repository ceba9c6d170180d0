/*
 * Carries out --list and --report on the console and turns the outcome into an exit code. Run()
 * opens the journal, Chosen() turns the options into a filter, the tests' names and an optional
 * set of counted attempts, and then either Report() prints the analysis or the rows are streamed
 * out one by one. Helpers hand a failure back as null with its reason in a shared error string,
 * and the caller prints that reason through Say(). The test must be resolved before anything is
 * counted, because its versions widen the filter.
 */
#include "viewer/core/JournalCommand.h"

#include "viewer/core/AttemptColumns.h"
#include "viewer/core/AttemptsPass.h"
#include "viewer/core/CsvWriter.h"
#include "viewer/core/FilteredQuery.h"
#include "viewer/core/JournalAccess.h"
#include "viewer/core/ShownText.h"
#include "viewer/core/TestCatalog.h"
#include "viewer/core/TestChoice.h"
#include "viewer/core/TestJoins.h"
#include "viewer/core/TestNames.h"
#include "viewer/core/TestVersions.h"
#include "viewer/core/WorkAnalysis.h"

#include <QSqlDatabase>
#include <set>

namespace JournalCommand {

namespace {

// Opening, fetching and removing the connection in Run() must all use this one name. Being a name
// of its own, it leaves Qt's default connection alone.
const QString Connection = QStringLiteral("testmark-journal-list");

// A reason on standard error, shown after the rows written before it.
void Say(ConsoleStream &out, ConsoleStream &err, const QString &reason)
{
    out.Flush();
    err << QStringLiteral("testmark-journal: ") << reason << QLatin1Char('\n');
    err.Flush();
}

// What the options choose: the filter with the test named, the tests' names, and with --basis the
// attempts each student is counted by.
struct Choice {
    // An empty testSha256 in it means that no test was chosen; Report() then looks for one itself.
    JournalFilter filter;
    TestNames names;
    // Unset, all attempts through the filter are listed; set but empty, none are.
    std::optional<std::set<QString>> counted;
};

// The versions of the filter's test go with it: its other hashes into the filter, its files at hand back.
std::optional<std::vector<const TestFileInfo *>> WithVersions(
    const QSqlDatabase &db, const TestCatalog *catalog, JournalFilter &filter, QString *error)
{
    // Null from here means a failure with its reason in `error`. An empty list of files is a
    // normal result, so callers must test the optional and not the list.
    const std::optional<TestJoins> joins = TestJoins::Load(db, error);
    if (!joins)
        return std::nullopt;
    const TestVersions::Group group = TestVersions::GroupOf(catalog, *joins, filter.testSha256);
    filter.otherVersions = group.Others();
    return group.files;
}

// Builds the choice in steps that depend on each other: the names are needed to resolve --test,
// and the resolved test with its versions must be in the filter before the counted attempts are
// loaded.
std::optional<Choice> Chosen(
    const QSqlDatabase &db, const JournalArguments &options, TestCatalog *catalog, QString *error)
{
    Choice choice {options.filter, TestNames::Load(db), std::nullopt};
    if (catalog) {
        // The journal's names are handed to the catalog first, and the combined names are then
        // taken back from it. Without a catalog the journal's names serve alone.
        catalog->SetJournalNames(choice.names);
        choice.names = catalog->Names();
    }
    if (!options.testName.isEmpty()) {
        const std::optional<QString> test
            = TestChoice::Resolve(db, options.testName, choice.names, catalog, error);
        if (!test)
            return std::nullopt;
        choice.filter.testSha256 = *test;
        // Called for its effect on the filter; the files it returns are dropped here, and Report()
        // asks for them again.
        if (!WithVersions(db, catalog, choice.filter, error))
            return std::nullopt;
    }
    // The report is left out because WorkAnalysis::Load() receives the basis directly and does its
    // own choosing.
    if (options.basis && !options.report) {
        const auto attempts = ClassFigures::LoadChosen(db, choice.filter, *options.basis, error);
        if (!attempts)
            return std::nullopt;
        const QStringList ids = ClassFigures::Ids(*attempts);
        choice.counted.emplace(ids.begin(), ids.end());
    }
    return choice;
}

// The one test of the attempts through the filter, for a report that names none.
std::optional<QString> OnlyTest(const QSqlDatabase &db, const Choice &choice, QString *error)
{
    // DISTINCT gives one row per test however many attempts it has, and sorting by hash keeps the
    // order of tests in the message below the same from run to run.
    std::optional<QSqlQuery> query
        = RunFilteredQuery(db, choice.filter, QStringLiteral("SELECT DISTINCT a.test_sha256 FROM attempts a"),
            QStringLiteral(" ORDER BY 1"), error);
    if (!query)
        return std::nullopt;
    QStringList tests;
    while (query->next())
        tests << query->value(0).toString();
    if (tests.size() == 1)
        return tests.front();
    // None or several tests both end in null, but with different messages; for several, each name
    // is listed with its short hash so that the user can pick one for --test.
    if (error) {
        QStringList which;
        for (const QString &sha256 : tests)
            which
                << QStringLiteral("«%1» (%2)").arg(choice.names.Of(sha256), TestFileInfo::ShortHash(sha256));
        *error = tests.isEmpty() ? QStringLiteral("попыток не найдено")
                                 : QStringLiteral("укажите тест (--test): попытки есть по %1 тестам: %2")
                                       .arg(tests.size())
                                       .arg(which.join(QStringLiteral(", ")));
    }
    return std::nullopt;
}

// Takes the choice by value since it narrows the filter to one test as it goes.
int Report(const QSqlDatabase &db, const JournalArguments &options, Choice choice, TestCatalog *catalog,
    ConsoleStream &out, ConsoleStream &err)
{
    QString error;
    if (choice.filter.testSha256.isEmpty()) {
        const std::optional<QString> test = OnlyTest(db, choice, &error);
        if (!test) {
            Say(out, err, error);
            // The two outcomes are told apart by the text itself, so this literal must stay
            // identical to the one in OnlyTest(); if they differed, an empty result would give
            // exit code 2 instead of 1.
            return error == QStringLiteral("попыток не найдено") ? NothingFound : Failed;
        }
        choice.filter.testSha256 = *test;
    }
    // Needed even after Chosen(): a test found by OnlyTest() has no versions in the filter yet,
    // and the analysis also wants the files. If this fails, the analysis is skipped and `error`
    // already holds the reason.
    const auto versions = WithVersions(db, catalog, choice.filter, &error);
    std::optional<WorkAnalysis> analysis = versions
        ? WorkAnalysis::Load(db, choice.filter, options.basis.value_or(ClassFigures::Basis::First),
            choice.names, &error, *versions)
        : std::nullopt;
    if (!analysis) {
        Say(out, err, error);
        return Failed;
    }
    if (!options.compareName.isEmpty()) {
        // The earlier test was written on days of its own: only the class is kept.
        JournalFilter earlier;
        earlier.className = choice.filter.className;
        const std::optional<QString> test
            = TestChoice::Resolve(db, options.compareName, choice.names, catalog, &error);
        if (test)
            earlier.testSha256 = *test;
        // The order of the conditions protects *test: CompareWith() is not reached, nor its
        // arguments evaluated, when the earlier test was not resolved.
        if (!test || !analysis->CompareWith(db, earlier, choice.names.Of(*test), choice.filter, &error)) {
            Say(out, err, error);
            return Failed;
        }
    }
    out << analysis->Text(catalog ? catalog->Find(choice.filter.testSha256) : nullptr);
    out.Flush();
    // The text is printed before this check, so even an empty analysis reaches the output,
    // followed by the message and exit code 1.
    if (analysis->classes.empty() && analysis->stats.empty()) {
        Say(out, err, QStringLiteral("попыток не найдено"));
        return NothingFound;
    }
    return Found;
}

} // namespace

int Refuse(ConsoleStream &err, const QString &reason)
{
    err << QStringLiteral("testmark-journal: ") << reason << QLatin1Char('\n');
    err.Flush();
    return Failed;
}

// The result starts as Failed and is changed just where a report or a list has been completed, so
// each failing branch needs only to print its reason.
int Run(const JournalArguments &options, ConsoleStream &out, ConsoleStream &err, TestCatalog *catalog)
{
    QString error;
    int result = Failed;
    {
        const JournalState state = JournalAccess::Open(options.journal, Connection);
        // Passing false keeps Qt from trying to open the connection again when the opening above
        // has failed.
        const QSqlDatabase db = QSqlDatabase::database(Connection, false);
        // A journal that is merely Empty counts as readable, so a plain --list on it ends with
        // "nothing found" and code 1, not with a failure.
        if (!state.Readable()) {
            Say(out, err, state.message);
        } else if (auto chosen = Chosen(db, options, catalog, &error); !chosen) {
            Say(out, err, error);
        } else if (options.report) {
            result = Report(db, options, std::move(*chosen), catalog, out, err);
        } else {
            // Named references, not a structured binding: a lambda below takes `counted`, which clang before
            // version 16 does not allow of a binding.
            const JournalFilter &filter = chosen->filter;
            const TestNames &names = chosen->names;
            const std::optional<std::set<QString>> &counted = chosen->counted;
            CsvWriter csv;
            qint64 count = 0;
            const bool toFile = !options.csvPath.isEmpty();
            // The header goes out before any row is read, so it appears even when no attempt
            // follows.
            if (!toFile) {
                QStringList header;
                for (int column = 0; column < AttemptColumns::Count; ++column)
                    header << AttemptColumns::Header(column);
                out << header.join(QLatin1Char('\t')) << QLatin1Char('\n');
            }
            const bool read = AttemptsPass::ForEach(
                db, filter,
                [&](const AttemptRow &row) {
                    // The basis is applied here, row by row, and before counting: with 30 attempts
                    // read and 12 ids in `counted`, at most 12 are written and counted.
                    if (counted && !counted->contains(row.id))
                        return;
                    ++count;
                    if (toFile) {
                        csv.Add(row);
                        return;
                    }
                    QStringList fields;
                    // A tab or a line break inside a name would break the columns; a control character or
                    // a direction mark would act on the terminal.
                    for (int column = 0; column < AttemptColumns::Count; ++column)
                        fields << ShownText::OneLine(AttemptColumns::Text(row, column));
                    out << fields.join(QLatin1Char('\t')) << QLatin1Char('\n');
                },
                &error, &names);
            if (!read) {
                Say(out, err, error);
            } else if (toFile) {
                // The file is saved after the whole pass has succeeded, so a read error midway
                // does not get as far as writing a partial one. With no rows it is still saved,
                // and the code is then 1.
                if (QString reason; !csv.Save(options.csvPath, &reason)) {
                    Say(out, err,
                        QStringLiteral("не удалось записать файл «%1»: %2").arg(options.csvPath, reason));
                } else {
                    out << QStringLiteral("Записано попыток: %1 в файл «%2»\n")
                               .arg(count)
                               .arg(options.csvPath);
                    result = count > 0 ? Found : NothingFound;
                }
            } else {
                result = count > 0 ? Found : NothingFound;
            }
            if (result == NothingFound)
                Say(out, err, QStringLiteral("попыток не найдено"));
        }
    }
    // Must stay outside the block above: Qt requires that no QSqlDatabase copy or query still uses
    // a connection when it is removed, and the closing brace destroys `db` and what was made from
    // it.
    QSqlDatabase::removeDatabase(Connection);
    return result;
}

} // namespace JournalCommand
