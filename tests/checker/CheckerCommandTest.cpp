#include "CheckerCommand.h"

#include <QRegularExpression>
#include <optional>
#include <string>

TEST_P(CheckerCommand, Runs)
{
    Run();
}

namespace {

const CommandCase commandCases[] = {
    {"Help", {"--help"}, nullptr, 0, "Использование: testmark-check [ФАЙЛ]", nullptr},
    {"NoArgumentChecksTheTestFileHere", {}, TestFileNames[0], 0, "Файл теста «Тест.txt»", nullptr},
    {"NamedFile", {"x.txt"}, nullptr, 2, nullptr,
        "testmark-check: Не удалось открыть файл теста «x.txt»: такого файла нет"},
    // Letters of no 8-bit code page of the system's reach the checker as they were given, and its report.
    {"NamedFileOutsideTheCodePage", {QString::fromUtf8("Δοκιμή 测试.txt")}, "Δοκιμή 测试.txt", 0,
        "Файл теста «Δοκιμή 测试.txt»", nullptr},
    {"NoTestFileHere", {}, nullptr, 2, nullptr,
        "testmark-check: Не удалось открыть файл теста «Тест.txt»: такого файла нет"},
    {"FolderNamedLikeTheTestFile", {}, TestFileNames[0], 2, nullptr,
        "testmark-check: Не удалось открыть файл теста «Тест.txt»: это папка, а не файл", true},
    {"TwoFiles", {"a.txt", "b.txt"}, nullptr, 2, nullptr,
        "testmark-check: лишний или неизвестный аргумент «b.txt»; справка: testmark-check --help"},
    {"UnknownOption", {"--all"}, nullptr, 2, nullptr,
        "testmark-check: лишний или неизвестный аргумент «--all»; справка: testmark-check --help"},
    {"FileAfterTheEndOfOptions", {"--", "-x.txt"}, nullptr, 2, nullptr,
        "testmark-check: Не удалось открыть файл теста «-x.txt»: такого файла нет"},
};

INSTANTIATE_TEST_SUITE_P(Arguments, CheckerCommand, testing::ValuesIn(commandCases),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

// How many characters of the text on `line` the report says show on a 1024×768 screen; nothing when the
// report names no such place, since all of it shows.
std::optional<int> VisibleOn1024(const QString &report, int line)
{
    const QRegularExpression place(
        QStringLiteral("^  строка %1: .* видно (\\d+) на экране 1024×768").arg(line),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = place.match(report);
    return match.hasMatch() ? std::optional<int>(match.captured(1).toInt()) : std::nullopt;
}

// The executable measures with the test window's own font, whose letters differ in width (a platform
// without the system's fonts would measure each as the same box): fewer wide letters than narrow ones fit
// an option's room.
TEST(CheckerCommandRooms, MeasureWithTheFontOfTheTestWindow)
{
    TemporaryCurrentFolder folder;
    WriteTestFile(
        Bytes("&Q\r\n#5 " + std::string(195, 'W') + "\r\n#1 " + std::string(195, 'i') + "\r\n$\r\n"));
    const CheckRun run = RunCheck({});
    ASSERT_EQ(run.exitCode, 1) << run.err.toStdString();
    const std::optional<int> wide = VisibleOn1024(run.out, 2);
    ASSERT_TRUE(wide.has_value()) << run.out.toStdString();
    EXPECT_LT(*wide, VisibleOn1024(run.out, 3).value_or(195)) << run.out.toStdString();
}

} // namespace
