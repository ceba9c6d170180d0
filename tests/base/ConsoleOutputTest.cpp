#include "RedirectedText.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <gtest/gtest.h>

namespace {

struct PipeCase {
    const char *name;
    bool utf8Asked; // TESTMARK_UTF8 set for the program
};

void PrintTo(const PipeCase &c, std::ostream *out)
{
    *out << c.name;
}

class ConsoleOutputThroughAPipe : public testing::TestWithParam<PipeCase> { };

// A report read through a pipe, as a script or a redirection into a file gets it: as UTF-8, except where
// the tools that read a program's output read it in its console's code page (RedirectedText.h); only the
// line ends may be those of the system's text streams.
TEST_P(ConsoleOutputThroughAPipe, ArrivesAsThePromptsToolsReadIt)
{
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("TESTMARK_UTF8"));
    if (GetParam().utf8Asked)
        environment.insert(QStringLiteral("TESTMARK_UTF8"), QStringLiteral("1"));
    helper.setProcessEnvironment(environment);
    helper.start(QString::fromUtf8(TESTMARK_CONSOLE_OUTPUT_HELPER), {});
    ASSERT_TRUE(helper.waitForFinished(60'000)) << helper.errorString().toStdString();
    EXPECT_EQ(helper.exitCode(), 0);
    QByteArray output = helper.readAllStandardOutput();
    output.replace("\r\n", "\n");
    const QByteArray expected = RedirectedText(
        QString::fromUtf8("Файл теста «Тест.txt»: ёЁ №\nВопрос 1 — строка 2\n"), GetParam().utf8Asked);
    EXPECT_EQ(output.toHex(' ').toStdString(), expected.toHex(' ').toStdString());
}

const PipeCase PipeCases[] = {
    {"AsTheSystemsToolsReadIt", false},
    {"AsUtf8WhenAsked", true},
};

INSTANTIATE_TEST_SUITE_P(Texts, ConsoleOutputThroughAPipe, testing::ValuesIn(PipeCases),
    [](const testing::TestParamInfo<PipeCase> &info) { return std::string(info.param.name); });

} // namespace
