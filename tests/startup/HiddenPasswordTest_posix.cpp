// A password given on the command line is refused, and while the refusal waits for "ОК" it is no longer in
// what every user of the PC reads of the process: /proc/PID/cmdline, which ps shows.

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QByteArray CommandLineOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(PasswordOnTheCommandLine, IsGoneFromTheProcessWhileTheRefusalIsShown)
{
    const QByteArray password = "s3cret-word";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.path());
    environment.remove(QStringLiteral("TESTMARK_JOURNAL"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(dir.path());
    program.start(QStringLiteral(TESTMARK_PATH),
        {QStringLiteral("--journal"),
            QStringLiteral("postgresql://testmark_pc:%1@127.0.0.1:1/testmark")
                .arg(QString::fromLatin1(password))});
    ASSERT_TRUE(program.waitForStarted());

    // The program reads its arguments first; from then on they must be gone.
    QByteArray seen = CommandLineOf(program.processId());
    QElapsedTimer timer;
    timer.start();
    while (seen.contains(password) && program.state() == QProcess::Running && timer.elapsed() < 20000) {
        QThread::msleep(20);
        seen = CommandLineOf(program.processId());
    }
    EXPECT_FALSE(seen.contains(password)) << seen.replace('\0', ' ').toStdString();
    QThread::msleep(500);
    EXPECT_EQ(program.state(), QProcess::Running) << "the refusal's box keeps the program open";
    EXPECT_FALSE(CommandLineOf(program.processId()).contains(password));
    program.kill();
    program.waitForFinished();
}

} // namespace
