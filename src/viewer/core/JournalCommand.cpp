#include "viewer/core/JournalCommand.h"

#include "viewer/core/AttemptColumns.h"
#include "viewer/core/AttemptsQuery.h"
#include "viewer/core/CsvWriter.h"
#include "viewer/core/JournalAccess.h"
#include "viewer/core/ShownText.h"
#include "viewer/core/TestNames.h"

#include <QSqlDatabase>

namespace JournalCommand {

namespace {

const QString Connection = QStringLiteral("testmark-journal-list");

struct Options {
    bool help = false;
    JournalFilter filter;
    QString csvPath;
    QStringList journalArguments; // "--journal URI", handed to the journal's own settings
};

bool Parse(const QStringList &arguments, Options &options, QString &error)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        const auto value = [&](QString &into) {
            if (i + 1 >= arguments.size()) {
                error = QStringLiteral("после %1 нужно значение").arg(argument);
                return false;
            }
            into = arguments[++i];
            return true;
        };
        QString text;
        if (argument == QLatin1String("--list")) {
            continue;
        } else if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            options.help = true;
        } else if (argument == QLatin1String("--class")) {
            if (!value(text))
                return false;
            options.filter.className = text;
        } else if (argument == QLatin1String("--since")) {
            if (!value(text))
                return false;
            options.filter.from = QDate::fromString(text, Qt::ISODate);
            if (!options.filter.from.isValid())
                options.filter.from = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
            if (!options.filter.from.isValid()) {
                error = QStringLiteral("дата «%1» не понята; пишите ГГГГ-ММ-ДД или ДД.ММ.ГГГГ").arg(text);
                return false;
            }
        } else if (argument == QLatin1String("--csv")) {
            if (!value(options.csvPath))
                return false;
        } else if (argument == QLatin1String("--journal")) {
            if (!value(text))
                return false;
            options.journalArguments << argument << text;
        } else if (argument.startsWith(QLatin1String("--journal="))) {
            options.journalArguments << argument;
        } else {
            error = QStringLiteral("лишний или неизвестный аргумент «%1»").arg(argument);
            return false;
        }
    }
    return true;
}

} // namespace

bool Wanted(const QStringList &arguments)
{
    return arguments.contains(QLatin1String("--list")) || arguments.contains(QLatin1String("--help"))
        || arguments.contains(QLatin1String("-h"));
}

QString HelpText()
{
    return QStringLiteral(
        "Использование: testmark-journal [--journal URI]\n"
        "               testmark-journal --list [--class КЛАСС] [--since ДАТА] [--csv ФАЙЛ] [--journal URI]\n"
        "\n"
        "Без --list открывает окно журнала результатов. С --list выводит попытки, новые первыми, через "
        "табуляцию,\n"
        "с --csv записывает их в файл CSV для LibreOffice Calc и Excel (UTF-8, «;», десятичная запятая).\n"
        "  --class КЛАСС   только этот класс (регистр, пробелы и «ё» не важны: 6б найдёт и «6Б»)\n"
        "  --since ДАТА    начиная с этого дня (ГГГГ-ММ-ДД или ДД.ММ.ГГГГ, по местному времени)\n"
        "  --journal URI   журнал: sqlite:ПУТЬ или postgresql://[ИМЯ@]СЕРВЕР[:ПОРТ]/БАЗА; без него — "
        "переменная\n"
        "                  TESTMARK_JOURNAL или url= в [journal] файла testmark/testmark.conf\n"
        "Коды выхода: 0 — попытки найдены, 1 — ни одной попытки, 2 — журнал не открыть или ошибка в "
        "аргументах.\n");
}

int Run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    Options options;
    QString error;
    if (!Parse(arguments, options, error)) {
        err << QStringLiteral("testmark-journal: %1; справка: testmark-journal --help\n").arg(error);
        return Failed;
    }
    if (options.help) {
        out << HelpText();
        return Found;
    }

    int result = Failed;
    {
        const JournalState state = JournalAccess::Open(options.journalArguments, Connection);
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
            const bool read = AttemptsQuery::ForEach(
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
