/*
 * Drives a real Journal and AttemptRecorder against a PostgreSQL server that is stopped, killed or
 * made to fail a commit, and checks that attempts reach it once and stay in the spool until they
 * have. Attempts come from takeTest or, in the last case, from rows inserted by hand. Results are
 * read from both databases through JournalReader, not asked of the Journal. The server is shared
 * by the test binary, so TearDown has to leave it running, while the database and the spool belong
 * to one case.
 */
#include "JournalBackend.h"
#include "JournalReader.h"
#include "journal/AttemptRecorder.h"
#include "journal/Journal.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

const AttemptRecorder::Identity Pc {
    QStringLiteral("pc-12"), QStringLiteral("student"), QStringLiteral("1.0")};

// The percentage is cut to a whole number: 1 right of 3 gives 100 / 3 = 33. `questions` must not
// be 0, as it is the divisor.
AttemptRecorder::Outcome Outcome(const QString &student, int questions, int correct)
{
    return {student, QStringLiteral("10А"), questions, correct, correct * 100 / questions, 2};
}

// Delivery to a PostgreSQL journal while the server goes away and comes back. Each case has its own
// database on the shared server and its own spool; the server runs again when a case ends.
class JournalDeliveryTest : public testing::Test {
protected:
    // SharedPostgres starts the server only when it first creates it, so a case that ended early
    // with the server down would otherwise leave the next one unable to create its database.
    void TearDown() override
    {
        if (!server().isRunning()) {
            QString error;
            EXPECT_TRUE(server().start(&error)) << error.toStdString();
        }
    }
    static PostgresServer &server() { return SharedPostgres::server(); }
    // A failed ASSERT leaves only this helper, not the test that called it; the calling case goes
    // on to its next line.
    void startServer()
    {
        QString error;
        ASSERT_TRUE(server().start(&error)) << error.toStdString();
    }
    // Each call uses the same spool path, so a new Journal finds what an earlier one left there.
    // That is how the cases play a restart of the program.
    std::unique_ptr<Journal> journal()
    {
        auto journal = std::make_unique<Journal>(m_target.uri(), spoolPath());
        journal->Start();
        return journal;
    }
    QString spoolPath() const { return m_spoolDir.path() + QStringLiteral("/spool.sqlite"); }
    // Reads over a connection of its own, so it sees only what has been committed. The server must
    // be running when this is called.
    QList<JournalAttempt> onServer()
    {
        JournalReader reader(m_target.uri());
        EXPECT_TRUE(reader.isOpen()) << reader.error().toStdString();
        return reader.all();
    }
    int answersOnServer()
    {
        JournalReader reader(m_target.uri());
        return reader.count(QStringLiteral("answers"));
    }
    // Only the path is set here; the kind stays as JournalUri has it by default.
    QList<JournalAttempt> inSpool()
    {
        JournalUri spool;
        spool.path = spoolPath();
        JournalReader reader(spool);
        return reader.all();
    }
    // Records one whole attempt, from Started to Ended. The first argument of Answered runs 0, 1,
    // -1 and repeats, and the answer is right when it is 0, so answers 1, 4, 7 and so on are
    // right. The running total (i + 2) / 3 follows this: 1, 1, 1, then 2 at the fourth. With 40
    // answers, 14 are right. `answers` must be at least 1, because Outcome divides by it.
    static void takeTest(AttemptRecorder &recorder, const QString &student, int answers)
    {
        recorder.Started(student, QStringLiteral("10А"), nullptr);
        for (int i = 1; i <= answers; ++i)
            recorder.Answered(i % 3 - 1, 0, i % 3 == 1, i, (i + 2) / 3);
        recorder.Ended(Outcome(student, answers, (answers + 2) / 3));
    }

    // Creates its database while the fixture is constructed, before a test body can stop the
    // server.
    BackendFixture m_target {Backend::Postgresql};
    QTemporaryDir m_spoolDir;
};

TEST_F(JournalDeliveryTest, ServerStoppedBeforeTheLastPressThenStartedAgainDeliversOnce)
{
    auto j = journal();
    AttemptRecorder recorder(*j, Pc);
    takeTest(recorder, QStringLiteral("Первый"), 3);
    // The first attempt goes through with the server up, so the journal has already delivered once
    // when the server is stopped under it.
    ASSERT_TRUE(j->WaitUntilIdle(30000));
    ASSERT_EQ(onServer().size(), 1);

    recorder.Started(QStringLiteral("Второй"), QStringLiteral("10А"), nullptr);
    recorder.Answered(0, 0, true, 1, 1);
    ASSERT_TRUE(server().stop());
    recorder.Ended(Outcome(QStringLiteral("Второй"), 1, 1)); // the last ">>>"
    // Idle does not mean delivered: the wait has to succeed with the server down too, and the
    // spool then shows what was not sent.
    ASSERT_TRUE(j->WaitUntilIdle(30000));
    const QList<JournalAttempt> waiting = inSpool();
    ASSERT_EQ(waiting.size(), 1) << "the attempt waits in the spool";
    EXPECT_EQ(waiting.at(0).student, QStringLiteral("Второй"));

    startServer();
    recorder.Started(QStringLiteral("Третий"), QStringLiteral("10А"), nullptr); // delivery is tried again
    ASSERT_TRUE(j->WaitUntilIdle(30000));
    ASSERT_TRUE(j->WaitUntilIdle(30000));
    QList<JournalAttempt> delivered = onServer();
    ASSERT_EQ(delivered.size(), 2);
    // Either position will do, since the test does not rely on the order in which the reader
    // returns the attempts.
    EXPECT_TRUE(delivered.at(0).student == QStringLiteral("Второй")
        || delivered.at(1).student == QStringLiteral("Второй"));
    // Three answers of the first attempt and one of the second; the third has none yet.
    EXPECT_EQ(answersOnServer(), 4);
    const QList<JournalAttempt> left = inSpool();
    ASSERT_EQ(left.size(), 1) << "only the attempt that runs, which is not sent while it runs";
    EXPECT_EQ(left.at(0).student, QStringLiteral("Третий"));
}

TEST_F(JournalDeliveryTest, AttemptsOfARunWithTheServerDownAreDeliveredAtTheNextStart)
{
    // Stopped before the journal exists, so this run never reaches the server and all three
    // attempts can only go to the spool.
    ASSERT_TRUE(server().stop());
    {
        auto j = journal();
        AttemptRecorder recorder(*j, Pc);
        for (int i = 0; i < 3; ++i)
            takeTest(recorder, QStringLiteral("Ученик %1").arg(i), 2);
        ASSERT_TRUE(j->WaitUntilIdle(30000));
    } // the program ends with the server still down
    ASSERT_EQ(inSpool().size(), 3);

    startServer();
    auto j = journal(); // the next start
    ASSERT_TRUE(j->WaitUntilIdle(30000));
    // Nothing is recorded or asked for after the restart: starting the new Journal alone has to
    // send the three attempts, with two answers each.
    EXPECT_EQ(onServer().size(), 3);
    EXPECT_EQ(answersOnServer(), 6);
    EXPECT_TRUE(inSpool().isEmpty());
}

TEST_F(JournalDeliveryTest, AnAttemptTheServerAnsweredButCouldNotCommitStaysInTheSpool)
{
    auto j = journal();
    AttemptRecorder recorder(*j, Pc);
    // This delivery must succeed first: the database starts empty, and the trigger below can be
    // created only once the attempts table is there.
    takeTest(recorder, QStringLiteral("Первый"), 1);
    ASSERT_TRUE(j->WaitUntilIdle(30000));
    ASSERT_EQ(onServer().size(), 1);

    // The server answers the submission, then fails at its commit, as with a disk full at that moment: a
    // deferred trigger raises only then, after the answer has gone out.
    QString error;
    const QString failAtCommit = QStringLiteral(
        "CREATE FUNCTION fail_at_commit() RETURNS trigger LANGUAGE plpgsql AS "
        "$$BEGIN RAISE EXCEPTION 'no room to commit' USING ERRCODE = '53100'; END$$; "
        "CREATE CONSTRAINT TRIGGER fail_at_commit AFTER INSERT ON attempts DEFERRABLE INITIALLY DEFERRED "
        "FOR EACH ROW EXECUTE FUNCTION fail_at_commit();");
    ASSERT_TRUE(server().psql(failAtCommit, &error, nullptr, m_target.database())) << error.toStdString();
    takeTest(recorder, QStringLiteral("Второй"), 2);
    ASSERT_TRUE(j->WaitUntilIdle(30000));
    // The exception at commit rolls the whole submission back, so the server still holds only the
    // first attempt.
    EXPECT_EQ(onServer().size(), 1);
    ASSERT_EQ(inSpool().size(), 1) << "an attempt the server did not commit is not delivered";

    ASSERT_TRUE(server().psql(
        QStringLiteral("DROP TRIGGER fail_at_commit ON attempts;"), &error, nullptr, m_target.database()))
        << error.toStdString();
    // No new attempt is started here to set delivery going, so it is asked for directly.
    j->DeliverPending();
    ASSERT_TRUE(j->WaitUntilIdle(30000));
    ASSERT_TRUE(j->WaitUntilIdle(30000));
    EXPECT_EQ(onServer().size(), 2);
    // One answer from the first attempt and two from the second; a part left over from the failed
    // commit would make it more.
    EXPECT_EQ(answersOnServer(), 3);
    EXPECT_TRUE(inSpool().isEmpty());
}

TEST_F(JournalDeliveryTest, ServerKilledDuringDeliveryLosesNothingAndRepeatsNothing)
{
    constexpr int Attempts = 300;
    constexpr int Answers = 40;
    // The backlog is built up with the server down, so that there are 300 attempts to send at once
    // and the kill has a good chance of landing among them.
    ASSERT_TRUE(server().stop());
    auto j = journal();
    AttemptRecorder recorder(*j, Pc);
    for (int i = 0; i < Attempts; ++i)
        takeTest(recorder, QStringLiteral("Ученик %1").arg(i), Answers);
    ASSERT_TRUE(j->WaitUntilIdle(120000));
    ASSERT_EQ(inSpool().size(), Attempts);

    // Started again, the server is killed as soon as the first attempts have arrived.
    startServer();
    j->DeliverPending();
    QElapsedTimer waited;
    waited.start();
    int arrived = 0;
    // A failed query is simply tried again, as the attempts table need not exist yet. The short
    // sleep keeps the kill close to the first arrival; after 60 seconds the test goes on even if
    // nothing has arrived.
    while (arrived == 0 && waited.elapsed() < 60000) {
        QString output;
        if (server().psql(
                QStringLiteral("SELECT count(*) FROM attempts"), nullptr, &output, m_target.database()))
            arrived = output.trimmed().toInt();
        if (arrived == 0)
            QThread::msleep(5);
    }
    ASSERT_TRUE(server().crash());
    // Only logged, not failed: the kill then interrupted nothing, but the counts below must hold
    // all the same.
    if (arrived >= Attempts)
        GTEST_LOG_(INFO) << "delivery ended before the server was killed";

    startServer();
    // DeliverPending is not called again after the crash, so the journal has to take up the rest
    // by itself within these waits.
    ASSERT_TRUE(j->WaitUntilIdle(120000));
    ASSERT_TRUE(j->WaitUntilIdle(120000));
    const QList<JournalAttempt> delivered = onServer();
    EXPECT_EQ(delivered.size(), Attempts);
    // The names differ by their number, so 300 attempts with 300 different names mean that none is
    // missing and none came twice. The answer count of each shows that it arrived whole, and
    // together they make 300 * 40 = 12000.
    QSet<QString> students;
    for (const JournalAttempt &a : delivered) {
        students.insert(a.student);
        EXPECT_EQ(a.answers.size(), Answers) << a.student.toStdString();
    }
    EXPECT_EQ(students.size(), Attempts);
    EXPECT_EQ(answersOnServer(), Attempts * Answers);
    EXPECT_TRUE(inSpool().isEmpty());
}

TEST_F(JournalDeliveryTest, AnIdTheServerHoldsWithOtherContentIsKeptNotTakenAsDelivered)
{
    // As when the server committed but the PC did not hear of it: the attempt is on the server and
    // still in the spool.
    JournalAttempt attempt;
    attempt.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    attempt.startedAt = attempt.finishedAt = JournalTimestamp();
    attempt.student = QStringLiteral("Как доставлено");
    attempt.className = QStringLiteral("6А");
    attempt.questionCount = 1;
    attempt.correctCount = 1;
    attempt.percent = 100;
    attempt.mark = 5;
    attempt.finished = true;
    attempt.answers = {{1, 0, 0, true}};
    {
        JournalReader server(m_target.uri());
        QString error;
        // No Journal has run in this case yet, so the tables are made by hand, here and in the
        // spool.
        ASSERT_TRUE(CreateJournalSchema(server.db(), &error)) << error.toStdString();
        ASSERT_TRUE(JournalRows::Insert(server.db(), attempt, &error)) << error.toStdString();
    }
    // The copy keeps the id, while the student and the answers differ, so only a comparison of
    // content can tell the two apart.
    JournalAttempt repeat = attempt;
    repeat.student = QStringLiteral("Повтор");
    repeat.answers = {{1, 1, 0, false}, {2, 0, 0, true}};
    {
        JournalUri spool;
        spool.path = spoolPath();
        JournalReader reader(spool);
        QString error;
        ASSERT_TRUE(CreateJournalSchema(reader.db(), &error)) << error.toStdString();
        ASSERT_TRUE(JournalRows::Insert(reader.db(), repeat, &error)) << error.toStdString();
    }
    auto j = journal();
    ASSERT_TRUE(j->WaitUntilIdle(30000));
    ASSERT_TRUE(j->WaitUntilIdle(30000));
    const QList<JournalAttempt> delivered = onServer();
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered.at(0), attempt) << "the server's attempt is not changed";
    const QList<JournalAttempt> kept = inSpool();
    ASSERT_EQ(kept.size(), 1)
        << "another attempt under the same id is not delivered: it stays for the administrator";
    EXPECT_EQ(kept.at(0), repeat);

    // The same attempt sent again (the server committed, the PC did not hear of it) counts as delivered.
    {
        JournalUri spool;
        spool.path = spoolPath();
        JournalReader reader(spool);
        QString error;
        // Puts the server's own attempt into the spool in place of `repeat`, under the same id and
        // with its state set to Final, so that the next start finds an exact repeat to send.
        ASSERT_TRUE(JournalRows::Remove(reader.db(), attempt.id, &error)) << error.toStdString();
        ASSERT_TRUE(JournalRows::SetState(reader.db(), attempt.id, JournalRows::Pending::Final, {}, &error));
        ASSERT_TRUE(JournalRows::Insert(reader.db(), attempt, &error)) << error.toStdString();
    }
    // The old Journal has to go first: in the assignment alone, the new one would be created and
    // started on the same spool while the old one was still alive.
    j.reset();
    j = journal();
    ASSERT_TRUE(j->WaitUntilIdle(30000));
    EXPECT_EQ(onServer().size(), 1);
    EXPECT_TRUE(inSpool().isEmpty());
}

} // namespace
