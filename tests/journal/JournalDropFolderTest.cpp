// The machine's drop folder and its delivery service: what a program leaves there when it ends with the
// server away, and the service that sends it (who may read it: JournalDropFolderAccessTest_posix.cpp).

#include "DeliveryServiceTesting.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUuid>

namespace {

// An empty subclass is enough: it gives these cases a suite name of their own, while the base's
// TearDown still resumes stopped server processes and restarts the server after each one.
class JournalDropFolderTest : public JournalFaultFixture { };

TEST_F(JournalDropFolderTest, LeftInTheDropFolderTheDeliveryServiceSendsItWithoutTheUser)
{
    ASSERT_TRUE(server().stop());
    Journal::Places where = places();
    where.dropFolder = m_dir.path() + QStringLiteral("/drop");
    ASSERT_TRUE(QDir().mkpath(where.dropFolder));
    {
        auto j = journal(where);
        AttemptRecorder recorder(*j, Pc);
        takeTest(recorder, QStringLiteral("Первый"));
        takeTest(recorder, QStringLiteral("Второй"));
    } // the program ends with the server away
    EXPECT_TRUE(inSpool(where.spool).isEmpty()) << "handed over, not kept in the user's spool";
    ASSERT_EQ(DropFolder::Waiting(where.dropFolder).size(), 2);

    startServer();
    QProcess service;
    service.start(DeliverPath,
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

// The service's connection is open when the server's processes stop: it does not wait for good, says that the
// server is not reached, and sends what waits once the server answers again.
TEST_F(JournalDropFolderTest, TheServiceOutlastsAServerThatStopsAnswering)
{
    const QString folder = m_dir.path() + QStringLiteral("/drop");
    ASSERT_TRUE(QDir().mkpath(folder));
    QProcess service;
    service.setProcessChannelMode(QProcess::MergedChannels);
    // Qt writes a program's messages to the debugger on Windows, unless it runs in a console.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    service.setProcessEnvironment(environment);
    service.start(DeliverPath,
        {QStringLiteral("--journal"), server().uriText(m_target.database()), QStringLiteral("--folder"),
            folder});
    ASSERT_TRUE(service.waitForStarted());
    const auto leave = [&](const QString &student) {
        QString error;
        EXPECT_TRUE(LeaveAttempt(folder, student, &error)) << error.toStdString();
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
