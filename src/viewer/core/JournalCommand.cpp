#include "viewer/core/JournalCommand.h"

#include "viewer/core/AttemptColumns.h"
#include "viewer/core/AttemptsPass.h"
#include "viewer/core/CsvWriter.h"
#include "viewer/core/JournalAccess.h"
#include "viewer/core/ShownText.h"
#include "viewer/core/TestNames.h"

#include <QSqlDatabase>

namespace JournalCommand {

namespace {

const QString Connection = QStringLiteral("testmark-journal-list");

} // namespace

int Run(const JournalArguments &options, QTextStream &out, QTextStream &err)
{
    QString error;
    int result = Failed;
    {
        const JournalState state = JournalAccess::Open(options.journal, Connection);
        const QSqlDatabase db = QSqlDatabase::database(Connection, false);
        if (!state.Readable()) {
            err << QStringLiteral("testmark-journal: %1\n").arg(state.message);
        } else {
            CsvWriter csv;
            qint64 count = 0;
            const bool toFile = !options.csvPath.isEmpty();
            if (!toFile) {
                QStringList header;
                for (int column = 0; column < AttemptColumns::Count; ++column)
                    header << AttemptColumns::Header(column);
                out << header.join(QLatin1Char('\t')) << '\n';
            }
            const TestNames names = TestNames::Load(db);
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
                    out << fields.join(QLatin1Char('\t')) << '\n';
                },
                &error, &names);
            if (!read) {
                err << QStringLiteral("testmark-journal: %1\n").arg(error);
            } else if (toFile) {
                if (QString reason; !csv.Save(options.csvPath, &reason)) {
                    err << QStringLiteral("testmark-journal: не удалось записать файл «%1»: %2\n")
                               .arg(options.csvPath, reason);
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
                err << QStringLiteral("testmark-journal: попыток не найдено\n");
        }
    }
    QSqlDatabase::removeDatabase(Connection);
    return result;
}

} // namespace JournalCommand
