/*
 * Checks which command lines JournalArguments::Parse takes and the exact words it refuses the
 * others with. The table-driven test calls the parser in-process, one gtest case per line of
 * readCases, so no journal has to exist. The last test starts the built executable instead,
 * because --help and --version must also end well where no window system can be reached.
 */
#include "viewer/core/JournalArguments.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <ostream>

namespace {

// One command line with the outcome expected of it. The name becomes part of the gtest case name,
// so it must be unique in the table and made of letters and digits.
struct ReadCase {
    const char *name;
    QStringList arguments;
    // Compared as the whole message, not as a part of it, so a change of wording in the parser has
    // to be repeated here.
    const char *error; // null when the line is taken
    // Looked at only when the line is taken, and compared in order: folders count in the order
    // they were given.
    QStringList testFolders = {};
};

// gtest finds this overload by the type's namespace and prints the case's name in a failure;
// without it the struct would be shown as raw bytes.
void PrintTo(const ReadCase &c, std::ostream *out)
{
    *out << c.name;
}

class JournalArgumentsRead : public testing::TestWithParam<ReadCase> { };

// The window and --list each take their own options; the reasons are those the program prints.
TEST_P(JournalArgumentsRead, TakeEachModesOwnOptions)
{
    // The reference stays valid for the whole test, as gtest owns the parameter.
    const ReadCase &c = GetParam();
    QString error;
    const std::optional<JournalArguments> arguments = JournalArguments::Parse(c.arguments, error);
    // Holds both ways: a line with an expected error must give no value, and one without must give
    // a value.
    EXPECT_EQ(arguments.has_value(), c.error == nullptr);
    // A line that is taken must also leave the error empty, so a message set on the way to success
    // fails here.
    EXPECT_EQ(error, c.error ? QString::fromUtf8(c.error) : QString());
    // A refused line holds no value to dereference, and its folders are not compared.
    if (arguments) {
        EXPECT_EQ(arguments->testFolders, c.testFolders);
    }
}

// Options that may be repeated add up in both spellings: "--tests /a" with "--tests=/b" gives
// {"/a", "/b"}. A value is checked even when a later one follows: "--since вчера" is refused
// though "--since 2026-03-10" comes after it. Where options clash, the message names the one that
// does not fit the mode, as "--class" does for the window.
const ReadCase readCases[] = {
    {"WindowWithSeveralTestFolders", {"--tests", "/a", "--journal", "sqlite:/j", "--tests=/b"}, nullptr,
        {"/a", "/b"}},
    {"ListNamesTestsByTheFolders", {"--list", "--tests", "/a"}, nullptr, {"/a"}},
    {"ClassIsForTheList", {"--class", "7Б"}, "лишний или неизвестный аргумент «--class»"},
    {"TestIsForTheListAndTheReport", {"--test", "Дроби"}, "лишний или неизвестный аргумент «--test»"},
    {"ReportWritesNoCsv", {"--report", "--csv", "a.csv"}, "лишний или неизвестный аргумент «--csv»"},
    {"CompareIsForTheReport", {"--list", "--compare", "Дроби"},
        "лишний или неизвестный аргумент «--compare»"},
    {"ListOrReport", {"--report", "--list"}, "--list и --report вместе не бывают: выберите одно"},
    {"ReportTakesTheLessonsChoices",
        {"--report", "--class", "7Б", "--test", "Дроби", "--until", "2026-03-10", "--basis", "best"},
        nullptr},
    {"HelpWhateverElse", {"--class", "7Б", "--help"}, nullptr},
    {"EveryDateIsChecked", {"--list", "--since", "вчера", "--since", "2026-03-10"},
        "дата «вчера» не понята; пишите ГГГГ-ММ-ДД или ДД.ММ.ГГГГ"},
    {"NoFileArgument", {"journal.sqlite"}, "лишний или неизвестный аргумент «journal.sqlite»"},
    {"TestsWithoutFolder", {"--tests"}, "после --tests нужно значение"},
    {"RosterWithItsFile", {"--roster", "7А", "список.csv", "--journal", "sqlite:/j"}, nullptr},
    {"RosterWithoutFile", {"--roster", "7А"}, "после --roster КЛАСС укажите файл со списком"},
    {"RosterWithTwoFiles", {"--roster", "7А", "a.csv", "b.csv"}, "лишний или неизвестный аргумент «b.csv»"},
    {"RosterIsNotForTheList", {"--list", "--roster", "7А", "a.csv"},
        "лишний или неизвестный аргумент «--roster»"},
    {"OpenTakesAClassARoomAndMinutes", {"--open", "3", "--class", "7Б", "--room", "12", "--minutes", "45"},
        nullptr},
    {"CloseTakesARoom", {"--close", "Кабинет 12"}, nullptr},
    {"CloseTakesOneRoom", {"--close", "12", "13"}, "лишний или неизвестный аргумент «13»"},
    {"OneLessonCommandAtATime", {"--open", "3", "--close"}, "лишний или неизвестный аргумент «--close»"},
    {"NotWithTheList", {"--list", "--published"}, "лишний или неизвестный аргумент «--published»"},
    {"TitleIsForPublishing", {"--open", "3", "--title", "x"}, "лишний или неизвестный аргумент «--title»"},
    {"MinutesAreForOpening", {"--close", "--minutes", "5"}, "лишний или неизвестный аргумент «--minutes»"},
    {"MinutesAreWholeAndAboveZero", {"--open", "3", "--minutes", "0"},
        "--minutes ждёт целое число минут больше нуля, а не «0»"},
    {"AddressesNeedARoom", {"--addresses", "10.0.0.0/8"},
        "--addresses нужен кабинет: --room НАЗВАНИЕ --addresses A,B"},
    {"RoomAloneIsNoCommand", {"--room", "12"}, "лишний или неизвестный аргумент «--room»"},
    {"VersionsOfTwoTests", {"--versions", "тест 1a2b", "7Б/Тест.txt", "--tests", "тесты"}, nullptr,
        {"тесты"}},
    {"VersionsNeedTheSecondTest", {"--not-versions", "Дроби"},
        "после --not-versions ТЕСТ укажите второй тест"},
    {"VersionsOfTwoOnly", {"--versions", "a", "b", "c"}, "лишний или неизвестный аргумент «c»"},
    {"JoinOrTakeApart", {"--versions", "a", "b", "--not-versions", "a", "b"},
        "лишний или неизвестный аргумент «--not-versions»"},
    {"VersionsAreNoList", {"--versions", "a", "b", "--list"}, "лишний или неизвестный аргумент «--list»"},
    {"VersionsTakeNoClass", {"--versions", "a", "b", "--class", "7А"},
        "лишний или неизвестный аргумент «--class»"},
};

// The lambda replaces gtest's running numbers with the case names, so one line can be picked by a
// filter.
INSTANTIATE_TEST_SUITE_P(Lines, JournalArgumentsRead, testing::ValuesIn(readCases),
    [](const auto &info) { return std::string(info.param.name); });

// The real executable with no display at all: --help lists every option it takes, --version its version.
TEST(JournalArguments, HelpAndVersionNeedNoDisplay)
{
    // Starts from the real environment, since the child may need its library paths, and takes out
    // only what leads to a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    // Uses EXPECT, not ASSERT: a fatal assertion returns without a value, which a lambda returning
    // a QString cannot do. Carriage returns are dropped so that one expected text fits every
    // platform.
    const auto run = [&](const QString &argument) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TESTMARK_JOURNAL_PATH), {argument});
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput()).remove(QLatin1Char('\r'));
    };
    const QString help = run(QStringLiteral("--help"));
    EXPECT_TRUE(help.startsWith(QStringLiteral("Использование: testmark-journal"))) << help.toStdString();
    // Each option must open its own help line: a line break, two spaces, the option, then a space.
    // A mention inside a sentence does not count, nor does a longer option that starts with the
    // same letters.
    for (const char *option : {"--journal URI", "--tests ПАПКА", "--list", "--class КЛАСС", "--since ДАТА",
             "--csv ФАЙЛ", "-h, --help", "--version"}) {
        EXPECT_TRUE(help.contains(QStringLiteral("\n  ") + QString::fromUtf8(option) + QLatin1Char(' ')))
            << option << "\n"
            << help.toStdString();
    }
    // The version is joined to the text by the preprocessor, so the build must define it as a
    // string literal.
    EXPECT_EQ(run(QStringLiteral("--version")), QStringLiteral("testmark-journal " TESTMARK_VERSION "\n"));
}

} // namespace
