#include "journal/AttemptRecorder.h"
#include "journal/Journal.h"
#include "journal/RunningAttempts.h"
#include "viewer/core/AttemptColumns.h"
#include "viewer/core/AttemptsModel.h"
#include "viewer/core/AttemptsPass.h"

#include "JournalFixture.h"

#include <QTemporaryDir>

namespace {

// A "sqlite:" journal that the test program's own journal writes while the viewer reads it.
class RunningAttempt : public testing::Test {
protected:
    RunningAttempt() { m_journal.CreateSchema(); }

    std::unique_ptr<Journal> StartJournal()
    {
        auto journal
            = std::make_unique<Journal>(m_journal.Uri(), m_folder.path() + QStringLiteral("/spool.sqlite"));
        journal->Start();
        return journal;
    }

    // The list's result column of its only row, read afresh or by the window's poll.
    QString Result(bool poll = false)
    {
        if (!poll)
            EXPECT_TRUE(m_model.Refresh()) << m_model.Error().toStdString();
        else
            EXPECT_TRUE(m_model.Reload());
        EXPECT_EQ(m_model.rowCount(), 1);
        return m_model.rowCount() == 1 ? AttemptColumns::Text(m_model.Row(0), AttemptColumns::Result)
                                       : QString();
    }

    static AttemptRecorder::Identity Pc()
    {
        return {QStringLiteral("pc-07"), QStringLiteral("ученик"), QStringLiteral("1.0")};
    }
    static AttemptRecorder::Outcome Outcome()
    {
        return {QStringLiteral("Иванов Пётр"), QStringLiteral("7Б"), 5, 4, 80, 4};
    }

    TestJournal m_journal;
    QTemporaryDir m_folder;
    AttemptsModel m_model;

    void SetUp() override { m_model.SetDatabase(m_journal.Database()); }
};

} // namespace

// While the student answers the list says "идёт", in the window and in a whole pass (the CSV, the print);
// when the test ends the window's poll finds it finished though no attempt was added.
TEST_F(RunningAttempt, IsShownAsGoingOnUntilItEnds)
{
    const auto journal = StartJournal();
    AttemptRecorder recorder(*journal, Pc());
    recorder.Started(QStringLiteral("Иванов Пётр"), QStringLiteral("7Б"), nullptr);
    recorder.Answered(0, 0, true, 1, 1);
    recorder.Answered(1, 0, false, 2, 1);
    ASSERT_TRUE(journal->WaitUntilIdle(30000));

    EXPECT_EQ(Result(), QStringLiteral("идёт"));
    std::vector<AttemptRow> passed;
    QString error;
    ASSERT_TRUE(AttemptsPass::ForEach(
        m_journal.Database(), {}, [&](const AttemptRow &row) { passed.push_back(row); }, &error))
        << error.toStdString();
    ASSERT_EQ(passed.size(), 1U);
    EXPECT_TRUE(passed[0].running);
    EXPECT_FALSE(passed[0].Counts());

    recorder.Ended(Outcome());
    ASSERT_TRUE(journal->WaitUntilIdle(30000));
    EXPECT_EQ(Result(true), QStringLiteral("завершён"));
}

// An attempt whose program is gone was broken off: the journal stopped with it still running, its
// program's lock is no longer held, or it has been silent longer than a lesson.
TEST_F(RunningAttempt, IsBrokenOffOnceItsProgramIsGone)
{
    {
        const auto journal = StartJournal();
        AttemptRecorder recorder(*journal, Pc());
        recorder.Started(QStringLiteral("Иванов Пётр"), QStringLiteral("7Б"), nullptr);
        recorder.Answered(0, 0, true, 1, 1);
        ASSERT_TRUE(journal->WaitUntilIdle(30000));
        EXPECT_EQ(Result(), QStringLiteral("идёт"));
        const QDateTime later = QDateTime::currentDateTimeUtc().addSecs(
            std::chrono::seconds(RunningAttempts::MaxSilence).count() + 60);
        EXPECT_TRUE(RunningAttempts::Of(m_journal.Database(), later).empty());
    }
    EXPECT_EQ(Result(true), QStringLiteral("прерван после 1 ответа"));

    // A program that ended without a word leaves its mark, and a lock nobody holds or none at all.
    QSqlQuery mark(m_journal.Database());
    mark.prepare(QStringLiteral("INSERT OR REPLACE INTO spool_state (attempt_id, state, detail) "
                                "SELECT id, 'live', ? FROM attempts"));
    mark.addBindValue(QUuid::createUuid().toString(QUuid::WithoutBraces));
    ASSERT_TRUE(mark.exec()) << mark.lastError().text().toStdString();
    EXPECT_EQ(Result(), QStringLiteral("прерван после 1 ответа"));
}
