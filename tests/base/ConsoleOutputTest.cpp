#include <QByteArray>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

// A report read through a pipe, as a script or a redirection into a file gets it, arrives as UTF-8 whatever
// the console's or the locale's code page; only the line ends may be those of the system's text streams.
TEST(ConsoleOutput, CyrillicThroughAPipeArrivesAsUtf8)
{
    QProcess helper;
    helper.start(QString::fromUtf8(TESTMARK_CONSOLE_OUTPUT_HELPER), {});
    ASSERT_TRUE(helper.waitForFinished(60'000)) << helper.errorString().toStdString();
    EXPECT_EQ(helper.exitCode(), 0);
    QByteArray output = helper.readAllStandardOutput();
    output.replace("\r\n", "\n");
    EXPECT_EQ(
        QString::fromUtf8(output), QString::fromUtf8("Файл теста «Тест.txt»: ёЁ №\nВопрос 1 — строка 2\n"));
    EXPECT_EQ(output, QByteArray("Файл теста «Тест.txt»: ёЁ №\nВопрос 1 — строка 2\n"));
}
