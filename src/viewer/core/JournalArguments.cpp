#include "viewer/core/JournalArguments.h"

#include "base/CommandLine.h"
#include "journal/JournalPlaces.h"

namespace {

CommandLine Table()
{
    return CommandLine({
        {{QStringLiteral("journal")}, QStringLiteral("URI"),
            QStringLiteral(
                "журнал: sqlite:ПУТЬ или postgresql://[ИМЯ@]СЕРВЕР[:ПОРТ]/БАЗА; без него — переменная\n"
                "TESTMARK_JOURNAL или %1")
                .arg(JournalPlaceNames::ThisSystem().settingHelp)},
        {{QStringLiteral("tests")}, QStringLiteral("ПАПКА"),
            QStringLiteral("искать файлы «Тест.txt» в этой папке и её подпапках, чтобы показать вопросы\n"
                           "текстом и назвать тесты (можно указать несколько раз; «Тест.txt» текущей папки\n"
                           "ищется всегда, с --list — вместе с --tests)")},
        {{QStringLiteral("list")}, {}, QStringLiteral("вывести попытки вместо окна")},
        {{QStringLiteral("class")}, QStringLiteral("КЛАСС"),
            QStringLiteral(
                "с --list: только этот класс (регистр, пробелы и «ё» не важны: 6б найдёт и «6Б»)")},
        {{QStringLiteral("since")}, QStringLiteral("ДАТА"),
            QStringLiteral("с --list: начиная с этого дня (ГГГГ-ММ-ДД или ДД.ММ.ГГГГ, по местному времени)")},
        {{QStringLiteral("csv")}, QStringLiteral("ФАЙЛ"),
            QStringLiteral("с --list: записать попытки в этот файл CSV")},
        {{QStringLiteral("roster")}, QStringLiteral("КЛАСС ФАЙЛ"),
            QStringLiteral("записать в журнал список класса на этот учебный год из файла: по имени в\n"
                           "строке или CSV из таблицы (столбец с именами находится сам)")},
        {{QStringLiteral("h"), QStringLiteral("help")}, {}, QStringLiteral("показать эту справку")},
        {{QStringLiteral("version")}, {}, QStringLiteral("показать версию программы")},
    });
}

std::optional<QDate> Date(const QString &text)
{
    QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        date = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

} // namespace

std::optional<JournalArguments> JournalArguments::Parse(const QStringList &arguments, QString &error)
{
    CommandLine line = Table();
    // Not ParseOptionsOnly: the class list's file is an argument of its own.
    if (!line.Parse(arguments)) {
        error = line.Error();
        return std::nullopt;
    }
    JournalArguments parsed;
    parsed.rosterClass = line.Last(QStringLiteral("roster"));
    // The list's file follows its class.
    const qsizetype files = parsed.rosterClass ? 1 : 0;
    if (line.Positional().size() > files) {
        error = CommandLine::Unexpected(line.Positional()[files]);
        return std::nullopt;
    }
    if (parsed.rosterClass && line.Positional().isEmpty()) {
        error = QStringLiteral("после --roster КЛАСС укажите файл со списком");
        return std::nullopt;
    }
    parsed.rosterFile = parsed.rosterClass ? line.Positional().front() : QString();
    parsed.help = line.IsSet(QStringLiteral("help"));
    parsed.version = line.IsSet(QStringLiteral("version"));
    parsed.list = line.IsSet(QStringLiteral("list"));
    parsed.journal = line.First(QStringLiteral("journal"));
    if (parsed.help || parsed.version)
        return parsed;

    // The window takes none of the list's own options; the import of a class's list takes neither the
    // list's nor the test folders, and is no list.
    QStringList foreign;
    if (!parsed.list)
        foreign << QStringLiteral("class") << QStringLiteral("since") << QStringLiteral("csv");
    if (parsed.list)
        foreign << QStringLiteral("roster");
    else if (parsed.rosterClass)
        foreign << QStringLiteral("tests");
    for (const QString &name : foreign) {
        if (line.IsSet(name)) {
            error = CommandLine::Unexpected(QStringLiteral("--") + name);
            return std::nullopt;
        }
    }
    parsed.testFolders = line.Values(QStringLiteral("tests"));
    parsed.filter.className = line.Last(QStringLiteral("class"));
    for (const QString &text : line.Values(QStringLiteral("since"))) {
        const std::optional<QDate> date = Date(text);
        if (!date) {
            error = QStringLiteral("дата «%1» не понята; пишите ГГГГ-ММ-ДД или ДД.ММ.ГГГГ").arg(text);
            return std::nullopt;
        }
        parsed.filter.from = *date; // the last one counts
    }
    parsed.csvPath = line.Last(QStringLiteral("csv")).value_or(QString());
    return parsed;
}

QString JournalArguments::HelpText()
{
    return QStringLiteral("Использование: testmark-journal [--journal URI] [--tests ПАПКА]...\n"
                          "               testmark-journal --list [--class КЛАСС] [--since ДАТА] [--csv "
                          "ФАЙЛ] [--journal URI]\n"
                          "                                [--tests ПАПКА]...\n"
                          "               testmark-journal --roster КЛАСС ФАЙЛ [--journal URI]\n"
                          "\n"
                          "Без --list открывает окно журнала результатов. С --list выводит попытки, новые "
                          "первыми, через "
                          "табуляцию,\n"
                          "с --csv записывает их в файл CSV для LibreOffice Calc и Excel (UTF-8, «;», "
                          "десятичная запятая).\n"
                          "\n")
        + Table().OptionsHelp()
        + QStringLiteral("\nКоды выхода с --list: 0 — попытки найдены, 1 — ни одной попытки, 2 — журнал не "
                         "открыть или ошибка в аргументах.\n"
                         "Коды выхода с --roster: 0 — список записан, 2 — не записан (причина на экране).\n");
}
