#include "viewer/core/JournalCommand.h"

#include "viewer/core/AttemptColumns.h"
#include "viewer/core/AttemptsPass.h"
#include "viewer/core/CsvWriter.h"
#include "viewer/core/JournalAccess.h"
#include "viewer/core/ShownText.h"
#include "viewer/core/TestCatalog.h"
#include "viewer/core/TestNames.h"

#include <QSqlDatabase>

namespace JournalCommand {

namespace {

const QString Connection = QStringLiteral("testmark-journal-list");

// A reason on standard error, shown after the rows written before it.
void Say(ConsoleStream &out, ConsoleStream &err, const QString &reason)
{
    out.Flush();
    err << QStringLiteral("testmark-journal: ") << reason << QLatin1Char('\n');
    err.Flush();
}

} // namespace

int Run(const JournalArguments &options, ConsoleStream &out, ConsoleStream &err, TestCatalog *catalog)
{
    QString error;
    int result = Failed;
    {
        const JournalState state = JournalAccess::Open(options.journal, Connection);
        const QSqlDatabase db = QSqlDatabase::database(Connection, false);
        if (!state.Readable()) {
            Say(out, err, state.message);
        } else {
            CsvWriter csv;
            qint64 count = 0;
            const bool toFile = !options.csvPath.isEmpty();
            if (!toFile) {
                QStringList header;
                for (int column = 0; column < AttemptColumns::Count; ++column)
                    header << AttemptColumns::Header(column);
                out << header.join(QLatin1Char('\t')) << QLatin1Char('\n');
            }
            TestNames names = TestNames::Load(db);
            if (catalog) {
                catalog->SetJournalNames(names);
                names = catalog->Names();
            }
            const bool read = AttemptsPass::ForEach(
                db, options.filter,
                [&](const AttemptRow &row) {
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
    QSqlDatabase::removeDatabase(Connection);
    return result;
}

} // namespace JournalCommand
