// The machine's drop folder and its delivery service: what a program leaves there when it ends with the
// server away, who may read it, and the service that sends it.

#include "JournalFaultFixture.h"
#include "journal/DropFolder.h"

#include <QFileInfo>
#include <QProcess>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class JournalDropFolderTest : public JournalFaultFixture { };

TEST_F(JournalDropFolderTest, LeftInTheDropFolderTheDeliveryServiceSendsItWithoutTheUser)
{
    ASSERT_TRUE(server().stop());
    Journal::Places where = places();
    where.dropFolder = m_dir.path() + QStringLiteral("/drop");
    ASSERT_TRUE(QDir().mkpath(where.dropFolder));
    {
        auto j = journal(where);
        AttemptRecorder recorder(*j, kPc);
        takeTest(recorder, QStringLiteral("Первый"));
        takeTest(recorder, QStringLiteral("Второй"));
    } // the program ends with the server away
    EXPECT_TRUE(inSpool(where.spool).isEmpty()) << "handed over, not kept in the user's spool";
    const QStringList files = DropFolder::Waiting(where.dropFolder);
    ASSERT_EQ(files.size(), 2);
    for (const QString &file : files)
        EXPECT_EQ(QFileInfo(file).permissions() & 0x0FFF,
            QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadGroup)
            << "readable by the service's group only";

    startServer();
    QProcess service;
    service.start(QStringLiteral(TESTMARK_DELIVER_PATH),
        {QStringLiteral("--journal"), server().uriText(m_target.database()), QStringLiteral("--folder"),
            where.dropFolder, QStringLiteral("--once")});
    ASSERT_TRUE(service.waitForFinished(60000));
    EXPECT_EQ(service.exitCode(), 0) << service.readAllStandardError().toStdString();
    EXPECT_EQ(onServer(), 2);
    QString output;
    ASSERT_TRUE(
        server().psql(QStringLiteral("SELECT count(*) FROM answers"), nullptr, &output, m_target.database()));
    EXPECT_EQ(output.trimmed(), QStringLiteral("4"));
    EXPECT_TRUE(DropFolder::Waiting(where.dropFolder).isEmpty());
}

// The drop folder as the package makes it, used by two accounts: the victim's file can be neither read nor
// removed by another student.
TEST_F(JournalDropFolderTest, AnotherAccountCanNeitherReadNorRemoveAnAttemptInTheDropFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a second account (CI runs as root)";
    const QString folder = m_dir.path() + QStringLiteral("/drop");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Owned by the service's account (here daemon), setgid and sticky, no reading for others: 3733.
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 1, 1), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 03733), 0);
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
    JournalAttempt attempt;
    attempt.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    attempt.student = QStringLiteral("Жертва");
    QString error;
    ASSERT_TRUE(DropFolder::Put(folder, attempt, &error)) << error.toStdString();
    const QString file = folder + QLatin1Char('/') + attempt.id + QStringLiteral(".attempt");
    struct stat status { };
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &status), 0);
    EXPECT_EQ(status.st_gid, 1u) << "the file takes the folder's group";
    EXPECT_EQ(status.st_mode & 0777, 0640u);

    const auto asNobody = [](const QStringList &command) {
        QProcess process;
        process.start(QStringLiteral("/usr/sbin/runuser"),
            QStringList {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--")} + command);
        process.waitForFinished(30000);
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    };
    EXPECT_FALSE(asNobody({QStringLiteral("cat"), file})) << "another account reads the attempt";
    EXPECT_FALSE(asNobody({QStringLiteral("ls"), folder})) << "another account lists the folder";
    EXPECT_FALSE(asNobody({QStringLiteral("rm"), QStringLiteral("-f"), file}))
        << "another account removes it";
    EXPECT_FALSE(asNobody({QStringLiteral("mv"), file, file + QStringLiteral(".x")}));
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(asNobody({QStringLiteral("sh"), QStringLiteral("-c"),
        QStringLiteral("echo x > ") + folder + QStringLiteral("/own")}))
        << "every account may leave a file";
}

// The service's connection is open when the server's processes stop: it does not wait for good, says that the
// server is not reached, and sends what waits once the server answers again.
TEST_F(JournalDropFolderTest, TheServiceOutlastsAServerThatStopsAnswering)
{
    const QString folder = m_dir.path() + QStringLiteral("/drop");
    ASSERT_TRUE(QDir().mkpath(folder));
    QProcess service;
    service.setProcessChannelMode(QProcess::MergedChannels);
    service.start(QStringLiteral(TESTMARK_DELIVER_PATH),
        {QStringLiteral("--journal"), server().uriText(m_target.database()), QStringLiteral("--folder"),
            folder});
    ASSERT_TRUE(service.waitForStarted());
    const auto leave = [&](const QString &student) {
        JournalAttempt attempt;
        attempt.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        attempt.student = student;
        attempt.className = QStringLiteral("6Б");
        attempt.startedAt = attempt.finishedAt = QStringLiteral("2024-05-06T07:08:09Z");
        attempt.host = kPc.host;
        attempt.osUser = kPc.osUser;
        attempt.programVersion = kPc.programVersion;
        QString error;
        EXPECT_TRUE(DropFolder::Put(folder, attempt, &error)) << error.toStdString();
    };
    QString output;
    const auto said = [&](const QString &what) {
        service.waitForReadyRead(100);
        output += QString::fromLocal8Bit(service.readAll());
        return output.contains(what);
    };
    leave(QStringLiteral("До"));
    ASSERT_TRUE(Eventually([&] { return onServer() == 1; })) << output.toStdString();
    freezeServer();
    leave(QStringLiteral("Во время"));
    EXPECT_TRUE(Eventually([&] { return said(QStringLiteral("not reached")); }))
        << "the service waits for the server for good";
    EXPECT_EQ(service.state(), QProcess::Running) << output.toStdString();
    server().thaw();
    EXPECT_TRUE(Eventually([&] { return onServer() == 2; })) << output.toStdString();
    service.kill();
    service.waitForFinished();
}

} // namespace
