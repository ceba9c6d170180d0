#pragma once

#include "AppFixture.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <filesystem>
#include <ostream>
#include <system_error>

// What a run of the checker's own executable gave: its exit code and its words, as read through pipes.
struct CheckRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// The checker's executable, its path made whole while the current folder is still the one the tests start
// in: under Wine a path without a drive letter is on the current folder's drive, and each test moves to a
// temporary folder on another one.
inline const QString checkerPath = QFileInfo(QStringLiteral(TESTMARK_CHECK_PATH)).absoluteFilePath();

// Runs testmark-check in the current folder, as a process of its own (on Windows started as any Windows
// program, with its arguments as UTF-16), without QT_QPA_PLATFORM: it must choose its platform for itself,
// and without the widget tests' fonts.
// Line ends come as "\n", whatever the system's text streams write.
inline CheckRun RunCheck(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("QT_QPA_FONTDIR"));
    // Its words read as UTF-8: on Windows it has a console, and would write them in the console's code page.
    environment.insert(QStringLiteral("TESTMARK_UTF8"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.start(checkerPath, arguments);
    CheckRun run;
    if (!process.waitForFinished(60'000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "testmark-check did not end: " << process.errorString().toStdString();
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput().replace("\r\n", "\n"));
    run.err = QString::fromUtf8(process.readAllStandardError().replace("\r\n", "\n"));
    return run;
}

inline bool HasLine(const QString &text, const char *line)
{
    return text.split(QLatin1Char('\n')).contains(QString::fromUtf8(line));
}

struct CommandCase {
    const char *name;
    QStringList arguments;
    const char *testFileName; // made in the folder first (UTF-8, as FilePath.h takes names), or null
    int exitCode;
    const char *out; // a line of standard output, or null
    const char *err; // a line of standard error, or null
    bool folder = false; // testFileName is made as a folder, not as a test file
};

inline void PrintTo(const CommandCase &c, std::ostream *out)
{
    *out << c.name;
}

// The executable itself: its arguments, the file it checks without one, and where its words go. The rows
// of both systems are in CheckerCommandTest.cpp, those of one system in CheckerCommand_posix.cpp.
class CheckerCommand : public testing::TestWithParam<CommandCase> {
protected:
    void Run()
    {
        const CommandCase &c = GetParam();
        TemporaryCurrentFolder folder;
        if (c.testFileName && c.folder) {
            ASSERT_TRUE(std::filesystem::create_directory(NativePath(c.testFileName)));
        } else if (c.testFileName) {
            WriteTestFile("&Q\r\n#5 a\r\n$\r\n", c.testFileName);
        }
        const CheckRun run = RunCheck(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out.toStdString() << run.err.toStdString();
        if (c.out) {
            EXPECT_TRUE(HasLine(run.out, c.out)) << run.out.toStdString();
        }
        if (c.err) {
            EXPECT_TRUE(HasLine(run.err, c.err)) << run.err.toStdString();
        } else {
            EXPECT_EQ(run.err, QString()) << "nothing on standard error";
        }
        if (c.testFileName) {
            std::error_code ignored; // Qt cannot remove a name that is not UTF-8
            std::filesystem::remove(NativePath(c.testFileName), ignored);
        }
    }
};
