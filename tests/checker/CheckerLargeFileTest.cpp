// testmark-check on a file larger than any count of 32 bits holds, as a whole process: its memory stays
// that of a tiny file's check, its report stays short, and a line longer than 2 GB is still reported with
// its true length.

#include "checker/window/Checker.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Outcome {
    int exitCode = -1;
    long peakKb = 0;
    QString report;
};

Outcome RunChecker(const QString &file, const QString &reportFile)
{
    const std::string path = file.toStdString();
    const std::string out = reportFile.toStdString();
    const pid_t child = fork();
    if (child == 0) {
        if (!std::freopen(out.c_str(), "w", stdout))
            _exit(126);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        execl(TESTMARK_CHECK_PATH, TESTMARK_CHECK_PATH, path.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    Outcome outcome;
    int status = 0;
    rusage usage {};
    if (wait4(child, &status, 0, &usage) == child && WIFEXITED(status))
        outcome.exitCode = WEXITSTATUS(status);
    outcome.peakKb = usage.ru_maxrss;
    QFile text(reportFile);
    if (text.open(QIODevice::ReadOnly))
        outcome.report = QString::fromUtf8(text.readAll());
    return outcome;
}

// A sparse file: `head` at the start, `tail` at the end, zero bytes between that take no disk space.
void WriteSparse(const QString &file, const QByteArray &head, qint64 size, const QByteArray &tail)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(head), head.size());
    ASSERT_TRUE(out.resize(size - tail.size()));
    ASSERT_TRUE(out.seek(size - tail.size()));
    ASSERT_EQ(out.write(tail), tail.size());
}

} // namespace

TEST(CheckerLargeFile, LineLongerThanTwoGigabytesWithFlatMemory)
{
    QTemporaryDir folder;
    const QString small = folder.filePath(QStringLiteral("small.txt"));
    const QString large = folder.filePath(QStringLiteral("large.txt"));
    const qint64 size = (qint64 {1} << 31) + (qint64 {1} << 26); // 2.06 GiB
    WriteSparse(small, "&Q\n#5 a\nx", 1024, "y\n$\n");
    WriteSparse(large, "&Q\n#5 a\nx", size, "y\n$\n");

    const Outcome tiny = RunChecker(small, folder.filePath(QStringLiteral("small.out")));
    const Outcome huge = RunChecker(large, folder.filePath(QStringLiteral("large.out")));
    std::printf("[ figures  ] peak resident: %ld kB for 1 KB, %ld kB for %lld bytes\n", tiny.peakKb,
        huge.peakKb, static_cast<long long>(size));
    ASSERT_EQ(huge.exitCode, Checker::Warnings) << huge.report.toStdString();
    EXPECT_LT(huge.peakKb - tiny.peakKb, 50 * 1024);

    // Line 3 runs from the "x" to the "y": every byte but the first two lines and the last one.
    const qint64 lineBytes = size - 8 - 3;
    const qint64 pieces = (lineBytes + 1 + 198) / 199; // its LF goes with the last piece
    const QStringList lines = huge.report.split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(QStringLiteral("  строка 3: %1 байт, частей: %2").arg(lineBytes).arg(pieces)))
        << huge.report.toStdString();
    EXPECT_EQ(lines.count(QStringLiteral("  строка 3")), 1) << "one zero-byte place for the line";
    EXPECT_LT(huge.report.size(), 4000) << "a short report";
}
