// Whatever ends the program in the middle of a test, the journal keeps the attempt as broken off with the
// answers given so far, and the program does not crash: the real start-up and windows in a child process,
// ended by a signal or by its X server going away.

#include "AppFixture.h"
#include "JournalReader.h"

#include <QProcess>
#include <QStandardPaths>

#include <csignal>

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

    QTemporaryDir m_dir;
    QProcess m_xvfb;
};

TEST_P(JournalEndTest, TheAttemptIsKeptBrokenOffWithItsAnswers)
{
    const Ending &ending = GetParam();
    const QString journal = m_dir.path() + QStringLiteral("/journal.sqlite");
    {
        QFile test(m_dir.path() + QLatin1Char('/') + QString::fromUtf8(TestFileNames[0]));
        ASSERT_TRUE(test.open(QIODevice::WriteOnly));
        test.write(Bytes(threeQuestions));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TESTMARK_JOURNAL"), QStringLiteral("sqlite:") + journal);
    environment.insert(QStringLiteral("HOME"), m_dir.path());
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), m_dir.path() + QStringLiteral("/etc-xdg"));
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    if (ending.signal == 0) {
        const QString display = startX();
        if (display.isEmpty())
            GTEST_SKIP() << "no Xvfb on this machine (tools/deps.sh installs it)";
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + display);
    } else {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    // Through a shell, which tells how the child ended (job control on, so that the child does not start with
    // SIGINT ignored, as a background job would): its exit code, or 128 and the signal's number.
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(m_dir.path());
    child.start(QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"),
            QStringLiteral("set -m; \"$0\" & echo \"pid $!\"; wait $!; echo \"status $?\""),
            QStringLiteral(TESTMARK_END_CHILD)});
    ASSERT_TRUE(child.waitForStarted());
    QString output;
    const auto readUntil = [&](const QString &what) {
        QElapsedTimer timer;
        timer.start();
        while (!output.contains(what) && timer.elapsed() < 60000) {
            child.waitForReadyRead(1000);
            output += QString::fromLocal8Bit(child.readAllStandardOutput());
            if (child.state() == QProcess::NotRunning)
                break;
        }
        return output.contains(what);
    };
    ASSERT_TRUE(readUntil(QStringLiteral("ready")))
        << output.toStdString() << child.readAllStandardError().toStdString();
    const int pid = output.section(QStringLiteral("pid "), 1).section(QLatin1Char('\n'), 0, 0).toInt();
    ASSERT_GT(pid, 0);
    if (ending.signal != 0) {
        ASSERT_EQ(::kill(pid, ending.signal), 0);
    } else {
        m_xvfb.kill();
        m_xvfb.waitForFinished();
    }
    ASSERT_TRUE(readUntil(QStringLiteral("status "))) << output.toStdString();
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
    const int status = output.section(QStringLiteral("status "), 1).trimmed().toInt();
    if (ending.signal != 0)
        EXPECT_EQ(status, 128 + ending.signal)
            << "ends as the signal ends a program; " << errors.toStdString();
    else
        EXPECT_EQ(status, 1) << "Qt's exit after the X connection broke, not a crash; "
                             << errors.toStdString();

    JournalUri uri;
    uri.path = journal;
    JournalReader reader(uri);
    const QList<JournalAttempt> all = reader.all();
    ASSERT_EQ(all.size(), 1);
    const JournalAttempt &a = all.at(0);
    EXPECT_FALSE(a.finished);
    EXPECT_EQ(a.student, QStringLiteral("Прерванный"));
    EXPECT_EQ(a.answers, (QList<JournalAnswer> {{1, 1, 1, true}}));
    EXPECT_EQ(a.correctCount, 1);
    EXPECT_EQ(a.testQuestions, 3);
}

const Ending kEndings[] = {
    {"Terminated", SIGTERM},
    {"HungUp", SIGHUP},
    // SIGINT is left out: a child started by sh in the background begins with it ignored, and the program
    // rightly keeps a request it was started to ignore ignored.
    {"XServerGone", 0},
};

INSTANTIATE_TEST_SUITE_P(Endings, JournalEndTest, testing::ValuesIn(kEndings),
    [](const testing::TestParamInfo<Ending> &info) { return std::string(info.param.name); });

} // namespace
