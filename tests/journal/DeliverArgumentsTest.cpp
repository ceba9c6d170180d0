/*
 * Runs DeliverArguments::Parse over a table of command lines and compares the outcome with what
 * each row expects. An accepted row has its four parsed fields checked, while a refused one needs
 * only a non-empty error text. A separate test looks for the usage line and the options in the
 * help text.
 */
#include "journal/DeliverArguments.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The fields after `accepted` count only for accepted rows: Parses returns before comparing them
// when a refusal is expected.
struct DeliverCase {
    const char *name;
    QStringList arguments;
    bool accepted;
    bool once;
    const char *journal; // nullptr: not given
    const char *folder; // nullptr: not given
    bool help;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DeliverCase for failures to show the row's name.
void PrintTo(const DeliverCase &c, std::ostream *os)
{
    *os << c.name;
}

class DeliverArgumentsTest : public testing::TestWithParam<DeliverCase> { };

// An option not given differs from one given empty: nullptr becomes nullopt, while "" would become
// a present, empty string.
std::optional<QString> Given(const char *text)
{
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

TEST_P(DeliverArgumentsTest, Parses)
{
    const DeliverCase &c = GetParam();
    QString error;
    const std::optional<DeliverArguments> parsed = DeliverArguments::Parse(c.arguments, error);
    // Has to be an ASSERT, since the checks below dereference `parsed`.
    ASSERT_EQ(parsed.has_value(), c.accepted) << error.toStdString();
    if (!c.accepted) {
        EXPECT_FALSE(error.isEmpty()) << "a refused command line says why";
        return;
    }
    EXPECT_EQ(parsed->once, c.once);
    EXPECT_EQ(parsed->journal, Given(c.journal));
    EXPECT_EQ(parsed->folder, Given(c.folder));
    EXPECT_EQ(parsed->help, c.help);
}

// Stands before Cases because both are initialised at run time, in the order they are written.
const QString Uri = QStringLiteral("postgresql://testmark_pc@school-server/testmark");

const DeliverCase Cases[] = {
    {"NothingGivenLeavesTheMachinesSettings", {}, true, false, nullptr, nullptr, false},
    {"OnceFromAnotherFolderToAnotherJournal",
        {QStringLiteral("--journal"), Uri, QStringLiteral("--folder"), QStringLiteral("/tmp/drop"),
            QStringLiteral("--once")},
        true, true, "postgresql://testmark_pc@school-server/testmark", "/tmp/drop", false},
    {"TheLastFolderCounts", {QStringLiteral("--folder"), QStringLiteral("/a"), QStringLiteral("--folder=/b")},
        true, false, nullptr, "/b", false},
    {"HelpByItsShortName", {QStringLiteral("-h")}, true, false, nullptr, nullptr, true},
    {"UnknownOptionIsRefused", {QStringLiteral("--all")}, false, false, nullptr, nullptr, false},
    {"JournalWithoutItsValueIsRefused", {QStringLiteral("--journal")}, false, false, nullptr, nullptr, false},
    {"ArgumentThatIsNoOptionIsRefused", {QStringLiteral("/var/spool/testmark")}, false, false, nullptr,
        nullptr, false},
    {"OnceTakesNoValue", {QStringLiteral("--once=yes")}, false, false, nullptr, nullptr, false},
};

// The row names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Lines, DeliverArgumentsTest, testing::ValuesIn(Cases),
    [](const testing::TestParamInfo<DeliverCase> &info) { return std::string(info.param.name); });

// The manual page is made from this text: its usage line and every option of the table are there.
TEST(DeliverArgumentsHelp, NamesTheUsageAndEveryOption)
{
    const QString help = DeliverArguments::HelpText();
    EXPECT_TRUE(help.startsWith(QStringLiteral("Использование: testmark-deliver "))) << help.toStdString();
    for (const char *option : {"--journal URI", "--folder ПАПКА", "--once", "-h, --help", "--version"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(option))) << option;
}

} // namespace
