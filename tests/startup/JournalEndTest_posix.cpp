// Whatever ends the program in the middle of a test, the journal keeps the attempt as broken off with the
// answers given so far, and the program does not crash: the real start-up and windows in a child process,
// ended by a signal or by its X server going away.

#include "EndedChild.h"

#include <QStandardPaths>

#include <csignal>
#include <signal.h>

namespace {

struct Ending {
    const char *name;
    int signal; // 0: the X server goes away
};

void PrintTo(const Ending &e, std::ostream *os)
{
    *os << e.name;
}

class JournalEndTest : public testing::TestWithParam<Ending> {
protected:
    void TearDown() override
    {
        if (m_xvfb.state() != QProcess::NotRunning) {
            m_xvfb.kill();
            m_xvfb.waitForFinished();
        }
    }
    // A private X server; its display number, or empty when Xvfb is not there.
    QString startX()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            return {};
        m_xvfb.start(QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("800x600x24"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp"), QStringLiteral("-noreset")});
        if (!m_xvfb.waitForReadyRead(30000))
            return {};
        return QString::fromLatin1(m_xvfb.readLine()).trimmed();
    }

    QProcess m_xvfb;
};

TEST_P(JournalEndTest, TheAttemptIsKeptBrokenOffWithItsAnswers)
{
    const Ending &ending = GetParam();
    const EndedChild ended;
    QProcessEnvironment environment = ended.Environment();
    if (ending.signal == 0) {
        const QString display = startX();
        if (display.isEmpty())
            GTEST_SKIP() << "no Xvfb on this machine (tools/deps.sh installs it)";
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + display);
    } else {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    // Started directly, with the ending signals' default handling: a child inherits ignored signals (a
    // background job of a shell starts with SIGINT ignored), and the program keeps ignoring what it was
    // started to ignore.
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setChildProcessModifier([] {
        for (const int signal : {SIGINT, SIGHUP, SIGTERM})
            ::signal(signal, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
    });
    QString output;
    ASSERT_TRUE(ended.Start(child, &output))
        << output.toStdString() << child.readAllStandardError().toStdString();
    if (ending.signal != 0) {
        ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), ending.signal), 0);
    } else {
        m_xvfb.kill();
        m_xvfb.waitForFinished();
    }
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
    if (ending.signal != 0) {
        // On POSIX systems QProcess gives the signal's number as the exit code of a process a signal ended.
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << errors.toStdString();
        EXPECT_EQ(child.exitCode(), ending.signal)
            << "ends as the signal ends a program; " << errors.toStdString();
    } else {
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(child.exitCode(), 1)
            << "Qt's exit after the X connection broke, not a crash; " << errors.toStdString();
    }

    ended.ExpectBrokenOff();
}

const Ending Endings[] = {
    {"Terminated", SIGTERM},
    {"HungUp", SIGHUP},
    {"Interrupted", SIGINT},
    {"XServerGone", 0},
};

INSTANTIATE_TEST_SUITE_P(Endings, JournalEndTest, testing::ValuesIn(Endings),
    [](const testing::TestParamInfo<Ending> &info) { return std::string(info.param.name); });

} // namespace
