/*
 * Turns the program's arguments into a JournalArguments, or refuses them with one Russian
 * sentence. Table() declares the options, CommandLine splits the arguments by it, and Parse() then
 * looks the options up by name and checks which may stand together. The checks run in a fixed
 * order: lesson commands, test versions, the class list's file, then the options of the list and
 * the report. The first check that fails sets the caller's error and ends the parse, so later
 * steps can rely on what earlier ones established. HelpText() prints the same table, which keeps
 * the described options and the accepted ones in step.
 */
#include "viewer/core/JournalArguments.h"

#include "base/CommandLine.h"
#include "journal/JournalPlaces.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace {

// Both the parser and the help are fed from here. An entry holds the option's names, the
// placeholder of its value (empty for a plain switch) and its help text. Where the placeholder
// shows two words, as with --roster or --versions, the option itself still takes one value and
// Parse() finds the second word among the positional arguments; the room after --close arrives the
// same way. The code below looks options up by these exact strings, so a renamed option must be
// renamed there too.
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
                           "ищется всегда)")},
        {{QStringLiteral("list")}, {}, QStringLiteral("вывести попытки вместо окна")},
        {{QStringLiteral("report")}, {}, QStringLiteral("вывести анализ работы вместо окна")},
        {{QStringLiteral("keys")}, QStringLiteral("ПАПКА"),
            QStringLiteral("сохранить на сервере журнала ключи тестов из файлов «Тест.txt» этой папки и её\n"
                           "подпапок вместо окна, например перед уроком (можно указать несколько раз)")},
        {{QStringLiteral("class")}, QStringLiteral("КЛАСС"),
            QStringLiteral("с --list и --report: только этот класс (регистр, пробелы и «ё» не важны: 6б\n"
                           "найдёт и «6Б»);\n"
                           "с --open: класс урока")},
        {{QStringLiteral("test")}, QStringLiteral("ТЕСТ"),
            QStringLiteral("с --list и --report: только этот тест: его название, имя его файла или\n"
                           "начало хеша, как в «тест 1a2b3c4d»")},
        {{QStringLiteral("since")}, QStringLiteral("ДАТА"),
            QStringLiteral("с --list и --report: начиная с этого дня (ГГГГ-ММ-ДД или ДД.ММ.ГГГГ, по\n"
                           "местному времени)")},
        {{QStringLiteral("until")}, QStringLiteral("ДАТА"),
            QStringLiteral("с --list и --report: по этот день включительно")},
        {{QStringLiteral("basis")}, QStringLiteral("ПОПЫТКА"),
            QStringLiteral("с --list и --report: по какой попытке считать каждого ученика: first —\n"
                           "по первой (для --report так и без него), last — по последней, best — по\n"
                           "лучшей; с --list выводит только эти попытки")},
        {{QStringLiteral("compare")}, QStringLiteral("ТЕСТ"),
            QStringLiteral("с --report: сравнить оценки каждого ученика с оценками за этот, более ранний\n"
                           "тест (повысили, подтвердили, понизили) вместо первой и последней попытки")},
        {{QStringLiteral("csv")}, QStringLiteral("ФАЙЛ"),
            QStringLiteral("с --list: записать попытки в этот файл CSV")},
        {{QStringLiteral("roster")}, QStringLiteral("КЛАСС ФАЙЛ"),
            QStringLiteral("записать в журнал список класса на этот учебный год из файла: по имени в\n"
                           "строке или CSV из таблицы (столбец с именами находится сам)")},
        {{QStringLiteral("versions")}, QStringLiteral("ТЕСТ ТЕСТ"),
            QStringLiteral(
                "отметить в журнале, что два теста (как в --test) — версии одного, например файл,\n"
                "исправленный между уроками: их попытки считаются вместе")},
        {{QStringLiteral("not-versions")}, QStringLiteral("ТЕСТ ТЕСТ"),
            QStringLiteral("отменить такую отметку")},
        {{QStringLiteral("publish")}, QStringLiteral("ФАЙЛ"),
            QStringLiteral("опубликовать тест на сервере школы для уроков (роль учителя); те же байты —\n"
                           "тот же тест")},
        {{QStringLiteral("title")}, QStringLiteral("ТЕКСТ"),
            QStringLiteral("с --publish: название теста (без него — заголовок файла или его имя)")},
        {{QStringLiteral("published")}, {}, QStringLiteral("вывести опубликованные тесты")},
        {{QStringLiteral("open")}, QStringLiteral("ТЕСТ"),
            QStringLiteral("открыть урок по опубликованному тесту (номер или название); с --class, --room,\n"
                           "--minutes")},
        {{QStringLiteral("room")}, QStringLiteral("КАБИНЕТ"),
            QStringLiteral("с --open и --close: кабинет (без него — вся школа); с --addresses — его адреса")},
        {{QStringLiteral("minutes")}, QStringLiteral("N"),
            QStringLiteral("с --open: урок закрывается сам через N минут")},
        {{QStringLiteral("close")}, {}, QStringLiteral("закрыть открытый урок кабинета (--close [КАБИНЕТ])")},
        {{QStringLiteral("addresses")}, QStringLiteral("A,B"),
            QStringLiteral(
                "с --room: адреса компьютеров кабинета (192.168.1.0/24,10.0.5.17; роль владельца)")},
        {{QStringLiteral("h"), QStringLiteral("help")}, {}, QStringLiteral("показать эту справку")},
        {{QStringLiteral("version")}, {}, QStringLiteral("показать версию программы")},
    });
}

// ISO form is tried first, the Russian form second: 2024-03-05 matches at once, 05.03.2024 fails
// the first attempt and is read as 5 March by the second. A day that does not exist, such as
// 31.02.2024, fails both and gives null.
std::optional<QDate> Date(const QString &text)
{
    QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        date = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// The served lessons' commands: at most one of them, each with its own options only.
JournalArguments::Served ServedArguments(const CommandLine &line, JournalArguments &parsed, QString &error)
{
    using Served = JournalArguments::Served;
    // The command for a room's addresses is chosen by --addresses, not by --room, because --room
    // also goes with --open and --close. The order here decides which of two conflicting commands
    // is named in the refusal.
    const std::pair<const char *, Served> commands[]
        = {{"publish", Served::Publish}, {"published", Served::Published}, {"open", Served::Open},
            {"close", Served::Close}, {"addresses", Served::Room}};
    Served served = Served::None;
    for (const auto &[name, command] : commands) {
        if (!line.IsSet(QString::fromLatin1(name)))
            continue;
        // With both --publish and --open given, the loop meets publish first and stores it, then
        // refuses --open, whichever came first on the command line. --list conflicts with the very
        // first command found.
        if (served != Served::None || line.IsSet(QStringLiteral("list"))) {
            error = CommandLine::Unexpected(QStringLiteral("--") + QString::fromLatin1(name));
            return Served::None;
        }
        served = command;
    }
    // Compares an option with the command chosen above, so it must run after the loop.
    // Served::None is in none of the lists below, which means --title, --minutes or --room without
    // a fitting command is refused too. It only records the error; the check after the three calls
    // does the returning, and if several options are misplaced the last one tested is named.
    const auto only = [&](const QString &name, std::initializer_list<Served> with) {
        if (line.IsSet(name) && std::find(with.begin(), with.end(), served) == with.end())
            error = CommandLine::Unexpected(QStringLiteral("--") + name);
    };
    only(QStringLiteral("title"), {Served::Publish});
    only(QStringLiteral("minutes"), {Served::Open});
    only(QStringLiteral("room"), {Served::Open, Served::Close, Served::Room});
    if (!error.isEmpty())
        return Served::None;
    // At most one command got through the loop, so at most one of these two values is present; for
    // the other commands the value stays empty.
    parsed.servedValue = line.Last(QStringLiteral("publish"))
                             .value_or(line.Last(QStringLiteral("open")).value_or(QString()));
    parsed.title = line.Last(QStringLiteral("title")).value_or(QString());
    parsed.room = line.Last(QStringLiteral("room"));
    // A room written right after --close wins over --room: with "--close 12 --room 14" the room is
    // 12. With neither, the room stays unset. Surplus words are not counted here but in Parse(),
    // once it knows how many positional arguments are allowed.
    if (served == Served::Close && !line.Positional().isEmpty())
        parsed.room = line.Positional().front();
    if (served == Served::Room) {
        // The addresses have to belong to a named room, so both a missing --room and an empty name
        // are refused.
        if (!parsed.room || parsed.room->isEmpty()) {
            error = QStringLiteral("--addresses нужен кабинет: --room НАЗВАНИЕ --addresses A,B");
            return Served::None;
        }
        // Blank pieces are dropped and the rest trimmed, so "A, ,B" gives the two entries A and B.
        // The form of an address is not checked here.
        for (const QString &address :
            line.Last(QStringLiteral("addresses")).value_or(QString()).split(QLatin1Char(',')))
            if (!address.trimmed().isEmpty())
                parsed.addresses << address.trimmed();
    }
    // The whole text must be a number: 45 is taken, while 0, -5 and "45m" are refused. The field
    // is filled before the test, which does no harm to the caller because Parse() discards the
    // half-filled result as soon as the error is set.
    if (const std::optional<QString> minutes = line.Last(QStringLiteral("minutes"))) {
        bool number = false;
        parsed.minutes = minutes->toInt(&number);
        if (!number || *parsed.minutes < 1) {
            error = QStringLiteral("--minutes ждёт целое число минут больше нуля, а не «%1»").arg(*minutes);
            return Served::None;
        }
    }
    return served;
}

} // namespace

// The caller must pass an empty `error`: it is not cleared here, and text left over from an
// earlier call would be taken for a refusal by the checks around ServedArguments(). On success it
// is still empty.
std::optional<JournalArguments> JournalArguments::Parse(const QStringList &arguments, QString &error)
{
    CommandLine line = Table();
    // Not ParseOptionsOnly: the class list's file is an argument of its own.
    if (!line.Parse(arguments)) {
        error = line.Error();
        return std::nullopt;
    }
    JournalArguments parsed;
    // Read before the checks below, since the versions loop and the count of positional arguments
    // both depend on whether a class list is being imported.
    parsed.rosterClass = line.Last(QStringLiteral("roster"));
    parsed.served = ServedArguments(line, parsed, error);
    if (!error.isEmpty())
        return std::nullopt;
    // Both options share one path and differ just in the flag stored. Since joinVersions is an
    // optional, false means "take apart" and null means "not asked", so the tests on it below ask
    // whether it is set, not whether it is true.
    for (const auto &[name, join] : {std::pair {"versions", true}, std::pair {"not-versions", false}}) {
        const std::optional<QString> test = line.Last(QString::fromLatin1(name));
        if (!test)
            continue;
        // Giving both options is caught here as well: the first turn sets joinVersions, and the
        // second then refuses --not-versions.
        if (parsed.joinVersions || parsed.rosterClass || parsed.served != Served::None) {
            error = CommandLine::Unexpected(QStringLiteral("--") + QString::fromLatin1(name));
            return std::nullopt;
        }
        // The option's own value is the first test, the first positional argument the second. For
        // "--versions A B" the list becomes {A, B}; without B there is nothing for front() to
        // return, so this check has to come before it.
        if (line.Positional().isEmpty()) {
            error = QStringLiteral("после --%1 ТЕСТ укажите второй тест").arg(QString::fromLatin1(name));
            return std::nullopt;
        }
        parsed.joinVersions = join;
        parsed.versionTests = {test->trimmed(), line.Positional().front().trimmed()};
    }
    // The list's file follows its class, the second test the first; --close takes the room it closes.
    const qsizetype allowed
        = parsed.rosterClass || parsed.joinVersions || parsed.served == Served::Close ? 1 : 0;
    // Positions count from zero, so the element at `allowed` is the first surplus one. "--roster
    // 6Б a.csv b.csv" allows 1 and names b.csv; "--list a.csv" allows 0 and names a.csv.
    if (line.Positional().size() > allowed) {
        error = CommandLine::Unexpected(line.Positional()[allowed]);
        return std::nullopt;
    }
    // Guards the front() below, which must not be called on an empty list.
    if (parsed.rosterClass && line.Positional().isEmpty()) {
        error = QStringLiteral("после --roster КЛАСС укажите файл со списком");
        return std::nullopt;
    }
    parsed.rosterFile = parsed.rosterClass ? line.Positional().front() : QString();
    parsed.help = line.IsSet(QStringLiteral("help"));
    parsed.version = line.IsSet(QStringLiteral("version"));
    parsed.list = line.IsSet(QStringLiteral("list"));
    parsed.report = line.IsSet(QStringLiteral("report"));
    parsed.journal = line.First(QStringLiteral("journal"));
    // Help and version skip the remaining checks, and the fields filled below keep their defaults.
    // Conflicts among the lesson commands, versions and positional arguments have already been
    // refused by this point, even with --help.
    if (parsed.help || parsed.version)
        return parsed;

    if (parsed.list && parsed.report) {
        error = QStringLiteral("--list и --report вместе не бывают: выберите одно");
        return std::nullopt;
    }
    // The window takes none of the list's and the report's own options (a lesson opens for a class, though),
    // the report no CSV file; the import of a class's list takes neither the list's nor the test folders,
    // and is no list.
    QStringList foreign;
    // Collects the options that do not fit the chosen mode. With --list, --compare is foreign;
    // with --report, --csv is; --class also fits --open. With none of these modes all seven are
    // foreign, so a lone --since is refused instead of being silently ignored by the window.
    for (const char *name : {"class", "test", "since", "until", "basis", "csv", "compare"}) {
        const QString option = QString::fromLatin1(name);
        const bool taken = (parsed.list && option != QLatin1String("compare"))
            || (parsed.report && option != QLatin1String("csv"))
            || (option == QLatin1String("class") && parsed.served == Served::Open);
        if (!taken)
            foreign << option;
    }
    // --tests is left out on purpose of this list, since the two tests may be named by their
    // files.
    if (parsed.joinVersions)
        foreign << QStringLiteral("list") << QStringLiteral("report") << QStringLiteral("keys");
    // The order of the branches matters for the message: with --list and --roster together the
    // refusal names --roster, and --tests, which suits the list, is not blamed.
    if (parsed.list || parsed.report || parsed.served != Served::None)
        foreign << QStringLiteral("roster");
    else if (parsed.rosterClass)
        foreign << QStringLiteral("tests");
    // The names are tried in the order collected, not the order typed, so one refusal is given
    // even when several options are out of place.
    for (const QString &name : foreign) {
        if (line.IsSet(name)) {
            error = CommandLine::Unexpected(QStringLiteral("--") + name);
            return std::nullopt;
        }
    }
    parsed.testFolders = line.Values(QStringLiteral("tests"));
    parsed.keyFolders = line.Values(QStringLiteral("keys"));
    if (parsed.list && !parsed.keyFolders.isEmpty()) {
        error = CommandLine::Unexpected(QStringLiteral("--keys"));
        return std::nullopt;
    }
    // An absent --class leaves the filter's class unset. The test names below become empty strings
    // instead, and because they are trimmed, a value of nothing but spaces also counts as no test
    // named.
    parsed.filter.className = line.Last(QStringLiteral("class"));
    parsed.testName = line.Last(QStringLiteral("test")).value_or(QString()).trimmed();
    parsed.compareName = line.Last(QStringLiteral("compare")).value_or(QString()).trimmed();
    // Each option is paired with the address of the filter's field it fills, so both dates share
    // one loop.
    for (const auto &[option, end] :
        {std::pair {"since", &parsed.filter.from}, std::pair {"until", &parsed.filter.to}}) {
        // Every repetition is read although the last one wins, so an unreadable date is reported
        // even when a good one follows it: "--since 2024-13-01 --since 2024-09-01" is refused.
        for (const QString &text : line.Values(QString::fromLatin1(option))) {
            const std::optional<QDate> date = Date(text);
            if (!date) {
                error = QStringLiteral("дата «%1» не понята; пишите ГГГГ-ММ-ДД или ДД.ММ.ГГГГ").arg(text);
                return std::nullopt;
            }
            *end = *date; // the last one counts
        }
    }
    // The word is matched without regard to case, so "Best" works. Without the option the basis
    // stays null rather than First, because the list and the report treat its absence differently:
    // the list shows all attempts, the report falls back to the first ones.
    if (const std::optional<QString> basis = line.Last(QStringLiteral("basis"))) {
        static const std::pair<const char *, ClassFigures::Basis> Bases[] = {
            {"first", ClassFigures::Basis::First},
            {"last", ClassFigures::Basis::Last},
            {"best", ClassFigures::Basis::Best},
        };
        for (const auto &[word, value] : Bases) {
            if (basis->compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
                parsed.basis = value;
        }
        if (!parsed.basis) {
            error = QStringLiteral("попытка «%1» не понята; пишите first, last или best").arg(*basis);
            return std::nullopt;
        }
    }
    parsed.csvPath = line.Last(QStringLiteral("csv")).value_or(QString());
    return parsed;
}

// Joins three parts: the usage lines, the options described from Table(), and the exit codes. The
// first and last are written by hand, so a new option needs its usage line here, and the codes for
// --list and --report must agree with JournalCommand::ExitCode.
QString JournalArguments::HelpText()
{
    return QStringLiteral(
               "Использование: testmark-journal [--journal URI] [--tests ПАПКА]...\n"
               "               testmark-journal --list [--class КЛАСС] [--test ТЕСТ] [--since ДАТА] [--until "
               "ДАТА]\n"
               "                                [--basis ПОПЫТКА] [--csv ФАЙЛ] [--journal URI] [--tests "
               "ПАПКА]...\n"
               "               testmark-journal --report [--class КЛАСС] [--test ТЕСТ] [--since ДАТА] "
               "[--until ДАТА]\n"
               "                                [--basis ПОПЫТКА] [--compare ТЕСТ] [--journal URI] [--tests "
               "ПАПКА]...\n"
               "               testmark-journal --publish ФАЙЛ [--title ТЕКСТ] | --published\n"
               "               testmark-journal --open ТЕСТ [--class КЛАСС] [--room КАБИНЕТ] "
               "[--minutes N]\n"
               "               testmark-journal --close [КАБИНЕТ] | --room КАБИНЕТ --addresses A,B\n"
               "               testmark-journal --roster КЛАСС ФАЙЛ [--journal URI]\n"
               "               testmark-journal --versions|--not-versions ТЕСТ ТЕСТ [--journal URI] [--tests "
               "ПАПКА]...\n"
               "               testmark-journal --keys ПАПКА... [--journal URI]\n"
               "\n"
               "Без --list и --report открывает окно журнала результатов. С --list выводит попытки, новые "
               "первыми,\n"
               "через табуляцию, с --csv записывает их в файл CSV для LibreOffice Calc и Excel (UTF-8, "
               "«;»,\n"
               "десятичная запятая). С --report выводит анализ работы: итоги каждого класса рядом и "
               "каждый вопрос.\n"
               "Тесты названы по файлам «Тест.txt» текущей папки и папок --tests, иначе по журналу.\n"
               "\n")
        + Table().OptionsHelp()
        + QStringLiteral(
            "\nКоды выхода с --list и --report: 0 — попытки найдены, 1 — ни одной попытки, 2 — журнал не "
            "открыть или ошибка в аргументах.\n"
            "Коды выхода с --roster, --versions и --not-versions: 0 — записано, 2 — не записано (причина на "
            "экране).\n"
            "С --keys: 0 — ключи сохранены, 1 — файлов тестов не найдено, 2 — журнал не открыть или не "
            "принимает ключей.\n");
}
