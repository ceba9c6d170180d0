// Faults on the way to the server: the server away and back, a server that stops answering, the user's
// libpq settings.

#include "JournalFaultFixture.h"
#include "TestSockets.h"
#include "journal/DropFolder.h"
#include "journal/JournalDatabase.h"
#include "journal/JournalDelivery.h"

#include <QFileInfo>

#include <future>

namespace {

class JournalServerFaultTest : public JournalFaultFixture { };

TEST_F(JournalServerFaultTest, TheServerBackWhileTheResultsShowGetsTheAttemptWithoutAnotherAttempt)
{
    ASSERT_TRUE(server().stop());
    auto j = journal(places());
    AttemptRecorder recorder(*j, Pc);
    const QString id = takeTest(recorder, QStringLiteral("Ждущий"));
    ASSERT_TRUE(Eventually([&] { return m_log->where(id) == Journal::Saved::Spool; }));
    QThread::msleep(1500); // a retry or two fail meanwhile
    startServer();
    // Nothing else happens in the program: the journal asks again by itself, soon.
    EXPECT_TRUE(Eventually([&] { return onServer() == 1; }, 30000));
    EXPECT_TRUE(Eventually([&] { return m_log->where(id) == Journal::Saved::Journal; }));
}

TEST_F(JournalServerFaultTest, ClosingTheProgramRightAfterTheServerReturnsStillDelivers)
{
    ASSERT_TRUE(server().stop());
    auto j = journal(places());
    AttemptRecorder recorder(*j, Pc);
    takeTest(recorder, QStringLiteral("Уходящий"));
    ASSERT_TRUE(j->WaitUntilIdle(30000));
    startServer();
    j.reset(); // the results window closes: the last delivery runs before the program ends
    EXPECT_EQ(onServer(), 1);
    EXPECT_TRUE(inSpool(places().spool).isEmpty());
}

// The server's processes stop while the journal's connection is open: the kernel still acknowledges every
// packet, so only the journal's own bound on a step ends the wait.
TEST_F(JournalServerFaultTest, AServerThatStopsAnsweringHoldsUpNeitherTheSpoolNorTheEnd)
{
    auto j = journal(places());
    AttemptRecorder recorder(*j, Pc);
    takeTest(recorder, QStringLiteral("До"));
    ASSERT_TRUE(Eventually([&] { return onServer() == 1; }));
    freezeServer(); // the connection stays open; nothing answers on it
    const QString second = takeTest(recorder, QStringLiteral("Во время"));
    const QString third = takeTest(recorder, QStringLiteral("После"));
    EXPECT_TRUE(Eventually([&] { return m_log->where(second) && m_log->where(third); }, 30000))
        << "the spool was held up by the network";
    EXPECT_EQ(inSpool(places().spool).size(), 2);
    // The end of the program waits for the server only a bounded time; on a hang the future never comes.
    auto ending = std::async(std::launch::async, [&] { j.reset(); });
    EXPECT_EQ(ending.wait_for(std::chrono::seconds(60)), std::future_status::ready)
        << "the end waits for the server";
    server().thaw();
    ending.wait();
    EXPECT_EQ(inSpool(places().spool).size(), 2) << "kept for the next run";
}

// A "server" that takes the connection and never says a word (a listening socket nobody accepts on): libpq
// waits for its first answer. The end does not wait for that longer than its bound, and the attempt goes
// to the drop folder, whether the end left the delivery behind or the connection gave up first.
TEST_F(JournalServerFaultTest, AServerThatNeverAnswersTheConnectionHoldsUpNeitherTheEndNorTheAttempt)
{
    SilentServer listener;
    ASSERT_TRUE(listener.Valid());
    JournalUri silent;
    silent.kind = JournalUri::Kind::Postgresql;
    silent.host = QStringLiteral("127.0.0.1");
    silent.port = listener.Port();
    silent.user = QStringLiteral("testmark_pc");
    silent.database = QStringLiteral("journal");

    Journal::Places where = places();
    where.dropFolder = m_dir.path() + QStringLiteral("/drop");
    ASSERT_TRUE(QDir().mkpath(where.dropFolder));
    auto j = std::make_unique<Journal>(silent, where);
    j->Start();
    AttemptRecorder recorder(*j, Pc);
    const QString id = takeTest(recorder, QStringLiteral("Молчание"));
    auto ending = std::async(std::launch::async, [&] { j.reset(); });
    EXPECT_EQ(ending.wait_for(std::chrono::seconds(60)), std::future_status::ready)
        << "the end waits for the server";
    ending.wait();
    const QStringList files = DropFolder::Waiting(where.dropFolder);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(QFileInfo(files.at(0)).completeBaseName(), id);
    EXPECT_TRUE(inSpool(where.spool).isEmpty());
    // A delivery left behind ends by itself once libpq gives up and closes its end of the connection; the
    // case waits for that, so that the sanitizers see whatever the delivery touches then.
    ASSERT_TRUE(listener.DrainOne());
    QThread::msleep(500);
}

// The watchdog ends a step by the connection's socket, which Qt's driver gives out under a type name of its
// own choosing.
TEST_F(JournalServerFaultTest, AnOpenServerConnectionShowsItsSocket)
{
    const QString name = QStringLiteral("socket-probe");
    {
        QString error;
        QSqlDatabase db = OpenJournalDatabase(m_target.uri(), name, &error);
        ASSERT_TRUE(db.isOpen()) << error.toStdString();
        EXPECT_GE(JournalConnectionSocket(db), 0);
    }
    QSqlDatabase::removeDatabase(name);
}

TEST_F(JournalServerFaultTest, TheUsersLibpqSettingsDoNotReachTheJournalsSession)
{
    // A read-only session would make every insert fail, a search path could send it elsewhere.
    qputenv("PGOPTIONS", "-c default_transaction_read_only=on -c search_path=nowhere");
    qputenv("PGTZ", "Pacific/Chatham");
    {
        auto j = journal(places());
        AttemptRecorder recorder(*j, Pc);
        takeTest(recorder, QStringLiteral("Честный"));
        ASSERT_TRUE(j->WaitUntilIdle(30000));
        ASSERT_TRUE(j->WaitUntilIdle(30000));
    }
    // psql, which counts, would take them too.
    qunsetenv("PGOPTIONS");
    qunsetenv("PGTZ");
    EXPECT_EQ(onServer(), 1);
}

TEST(JournalRetryDelay, SecondsAtFirstThenGrowingToAMinute)
{
    EXPECT_LE(JournalDelivery::RetryDelay(1), std::chrono::seconds(2));
    for (int failures = 1; failures < 40; ++failures) {
        EXPECT_LE(JournalDelivery::RetryDelay(failures), JournalDelivery::RetryDelay(failures + 1));
        EXPECT_LE(JournalDelivery::RetryDelay(failures), std::chrono::seconds(60));
    }
    EXPECT_EQ(JournalDelivery::RetryDelay(40), std::chrono::seconds(60));
}

} // namespace
