#include "startup/TestmarkArguments.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

struct ReadCase {
    const char *name;
    QStringList arguments;
    std::optional<QString> journal;
    bool help = false;
};

void PrintTo(const ReadCase &c, std::ostream *out)
{
    *out << c.name;
}

class TestmarkArgumentsRead : public testing::TestWithParam<ReadCase> { };

// What a menu entry or a launcher passes besides the journal's option never keeps the test from starting.
TEST_P(TestmarkArgumentsRead, TakeTheJournalAndLeaveTheRest)
{
    const ReadCase &c = GetParam();
    const TestmarkArguments arguments = TestmarkArguments::Parse(c.arguments);
    EXPECT_EQ(arguments.journal, c.journal);
    EXPECT_EQ(arguments.help, c.help);
    EXPECT_FALSE(arguments.version);
}

const ReadCase readCases[] = {
    {"Nothing", {}, std::nullopt},
    {"Journal", {"--journal", "sqlite:/a.sqlite"}, "sqlite:/a.sqlite"},
    {"JournalJoined", {"--journal=sqlite:/a.sqlite"}, "sqlite:/a.sqlite"},
    {"FirstJournalWins", {"--journal", "sqlite:/a.sqlite", "--journal", "sqlite:/b.sqlite"},
        "sqlite:/a.sqlite"},
    // Without its URI it is a bad setting, shown in the error box, not "no journal".
    {"BareJournal", {"--journal"}, QString()},
    {"QtOptionsAndFilesAreIgnored", {"-style", "fusion", "%f", "--journal", "sqlite:"}, "sqlite:"},
    {"UnknownOptionIsIgnored", {"--fullscreen"}, std::nullopt},
    {"Help", {"-h"}, std::nullopt, true},
};

INSTANTIATE_TEST_SUITE_P(Lines, TestmarkArgumentsRead, testing::ValuesIn(readCases),
    [](const auto &info) { return std::string(info.param.name); });

// Which command lines must not stay readable to the PC's other users: a password in the URI, even in one
// the program refuses for another fault.
TEST(TestmarkArguments, APasswordInTheJournalsUriIsNoticed)
{
    const auto shows = [](const QStringList &arguments) {
        return TestmarkArguments::Parse(arguments).JournalShowsPassword();
    };
    EXPECT_TRUE(shows({"--journal", "postgresql://pc:s3cret@school/testmark"}));
    EXPECT_TRUE(shows({"--journal=postgresql://pc:s3cret@school"})) << "no database, refused all the same";
    EXPECT_FALSE(shows({"--journal", "postgresql://pc@school/testmark"}));
    EXPECT_FALSE(shows({"--journal", "sqlite:/a.sqlite"}));
    EXPECT_FALSE(shows({}));
}

struct ProcessCase {
    const char *name;
    QStringList arguments;
    const char *line; // a line of standard output
};

void PrintTo(const ProcessCase &c, std::ostream *out)
{
    *out << c.name;
}

class TestmarkWithoutDisplay : public testing::TestWithParam<ProcessCase> { };

// The real executable with no display at all: it answers and ends before it needs one.
TEST_P(TestmarkWithoutDisplay, AnswersAndEnds)
{
    const ProcessCase &c = GetParam();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TESTMARK_PATH), c.arguments);
    ASSERT_TRUE(process.waitForFinished(30000));
    // A Windows program ends its lines with CR LF.
    const QString out = QString::fromUtf8(process.readAllStandardOutput()).remove(QLatin1Char('\r'));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(out.split(QLatin1Char('\n')).contains(QString::fromUtf8(c.line))) << out.toStdString();
}

const ProcessCase processCases[] = {
    {"Help", {"--help"}, "Использование: testmark [--journal URI]"},
    {"HelpListsTheJournal", {"-h"},
        "  --journal URI   вести журнал результатов: sqlite:ПУТЬ или "
        "postgresql://[ИМЯ@]СЕРВЕР[:ПОРТ]/БАЗА;"},
    {"HelpListsTheVersion", {"--help"}, "  --version       показать версию программы"},
    {"Version", {"--version"}, "testmark " TESTMARK_VERSION},
};

INSTANTIATE_TEST_SUITE_P(Arguments, TestmarkWithoutDisplay, testing::ValuesIn(processCases),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
