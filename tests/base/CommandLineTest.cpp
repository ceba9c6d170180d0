#include "base/CommandLine.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

namespace {

// A program's table as the three programs write theirs: options with a value, switches, a short name.
CommandLine Table()
{
    return CommandLine({
        {{QStringLiteral("journal")}, QStringLiteral("URI"), QStringLiteral("журнал")},
        {{QStringLiteral("tests")}, QStringLiteral("ПАПКА"), QStringLiteral("папка тестов\nвторая строка")},
        {{QStringLiteral("list")}, {}, QStringLiteral("список")},
        {{QStringLiteral("h"), QStringLiteral("help")}, {}, QStringLiteral("справка")},
    });
}

struct ParseCase {
    const char *name;
    QStringList arguments;
    const char *error; // null when the line is read without a fault
    std::optional<QString> firstJournal;
    std::optional<QString> lastJournal;
    bool list = false;
    std::vector<qsizetype> positional = {};
};

void PrintTo(const ParseCase &c, std::ostream *out)
{
    *out << c.name;
}

class CommandLineCases : public testing::TestWithParam<ParseCase> { };

TEST_P(CommandLineCases, ReadWhatIsGivenAndSayWhatIsNot)
{
    const ParseCase &c = GetParam();
    CommandLine line = Table();
    EXPECT_EQ(line.Parse(c.arguments), c.error == nullptr);
    EXPECT_EQ(line.Error(), c.error ? QString::fromUtf8(c.error) : QString());
    EXPECT_EQ(line.First(QStringLiteral("journal")), c.firstJournal);
    EXPECT_EQ(line.Last(QStringLiteral("journal")), c.lastJournal);
    EXPECT_EQ(line.IsSet(QStringLiteral("list")), c.list);
    EXPECT_EQ(line.PositionalIndices(), c.positional);
    QStringList positional;
    for (qsizetype at : c.positional)
        positional << c.arguments[at];
    EXPECT_EQ(line.Positional(), positional);
}

const ParseCase parseCases[] = {
    {"Nothing", {}, nullptr, std::nullopt, std::nullopt},
    {"ValueAfterTheOption", {"--journal", "sqlite:a"}, nullptr, "sqlite:a", "sqlite:a"},
    {"ValueJoinedWithEquals", {"--journal=sqlite:a"}, nullptr, "sqlite:a", "sqlite:a"},
    {"GivenTwice", {"--journal", "a", "--list", "--journal=b"}, nullptr, "a", "b", true},
    {"ValueThatLooksLikeAnOption", {"--journal", "--list"}, nullptr, "--list", "--list"},
    // The program decides what a bare option means: the journal's is a bad setting, not none.
    {"ValueMissing", {"--list", "--journal"}, "после --journal нужно значение", QString(), QString(), true},
    {"UnknownOption", {"--all", "--list"}, "лишний или неизвестный аргумент «--all»", std::nullopt,
        std::nullopt, true},
    {"UnknownOptionWithValue", {"--all=5"}, "лишний или неизвестный аргумент «--all=5»", std::nullopt,
        std::nullopt},
    {"UnknownShortOption", {"-x"}, "лишний или неизвестный аргумент «-x»", std::nullopt, std::nullopt},
    // Qt's own options are not ours: a launcher's "-style fusion" is an unknown option and a positional
    // argument, and what follows is still read.
    {"SingleDashIsNoLongOption", {"-style", "fusion", "--journal", "a"},
        "лишний или неизвестный аргумент «-style»", "a", "a", false, {1}},
    // The parser has seen the switch; the program stops at the fault.
    {"SwitchWithAValue", {"--list=yes"}, "лишний или неизвестный аргумент «--list=yes»", std::nullopt,
        std::nullopt, true},
    {"FirstFaultInOrder", {"--list=yes", "--all", "--journal"},
        "лишний или неизвестный аргумент «--list=yes»", QString(), QString(), true},
    {"Positional", {"a.txt", "--list", "b.txt"}, nullptr, std::nullopt, std::nullopt, true, {0, 2}},
    {"LoneDashIsPositional", {"-"}, nullptr, std::nullopt, std::nullopt, false, {0}},
    {"DoubleDashEndsTheOptions", {"--list", "--", "--journal", "-x"}, nullptr, std::nullopt, std::nullopt,
        true, {2, 3}},
};

INSTANTIATE_TEST_SUITE_P(Lines, CommandLineCases, testing::ValuesIn(parseCases),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CommandLine, ShortAndLongNamesAreOneOption)
{
    for (const char *argument : {"-h", "--help"}) {
        CommandLine line = Table();
        ASSERT_TRUE(line.Parse({QString::fromLatin1(argument)}));
        EXPECT_TRUE(line.IsSet(QStringLiteral("help"))) << argument;
        EXPECT_TRUE(line.IsSet(QStringLiteral("h"))) << argument;
    }
}

TEST(CommandLine, RepeatedOptionKeepsEveryValue)
{
    CommandLine line = Table();
    ASSERT_TRUE(line.Parse({"--tests", "/a", "--tests=/b"}));
    EXPECT_EQ(line.Values(QStringLiteral("tests")), (QStringList {"/a", "/b"}));
}

// --help lists the options from the same table the parser reads, each description in one column.
TEST(CommandLine, HelpListsEveryOptionInItsColumn)
{
    EXPECT_EQ(Table().OptionsHelp(),
        QStringLiteral("  --journal URI   журнал\n"
                       "  --tests ПАПКА   папка тестов\n"
                       "                  вторая строка\n"
                       "  --list          список\n"
                       "  -h, --help      справка\n"));
}

} // namespace
