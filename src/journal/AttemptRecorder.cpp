/*
 * Keeps the running attempt in memory and hands the whole of it to the journal at the start, after
 * each answer and at the end. Started opens it, Answered extends it, and Ended and BrokenOff both
 * close it through Finish. m_running guards these steps, so closing the window after a finished
 * test writes nothing more.
 */
#include "AttemptRecorder.h"

#include "Journal.h"
#include "base/LoginName.h"

#include <QSysInfo>
#include <QUuid>

AttemptRecorder::Identity AttemptRecorder::LocalIdentity(const QString &programVersion)
{
    return {QSysInfo::machineHostName(), LoginName(), programVersion};
}

AttemptRecorder::AttemptRecorder(Journal &journal, Identity identity)
    : m_journal(journal)
    , m_identity(std::move(identity))
{ }

void AttemptRecorder::Started(const QString &student, const QString &className, OwnedStream testFile)
{
    // Has to come before m_attempt is replaced, because Finish writes the old attempt from it.
    if (m_running)
        Finish(std::nullopt, false);
    m_attempt = JournalAttempt {};
    m_attempt.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_attempt.startedAt = JournalTimestamp();
    // Gives an attempt cut off before its first answer a finish time too.
    m_attempt.finishedAt = m_attempt.startedAt;
    m_attempt.student = student;
    m_attempt.className = className;
    m_attempt.host = m_identity.host;
    m_attempt.osUser = m_identity.osUser;
    m_attempt.programVersion = m_identity.programVersion;
    m_running = true;
    m_journal.Record(m_attempt, false, std::move(testFile));
    // A server that was down at the last attempt may be back.
    m_journal.DeliverPending();
}

void AttemptRecorder::Answered(int chosen, int correct, bool right, int questionCount, int correctCount)
{
    if (!m_running)
        return;
    // Numbered from 1: the first answer finds an empty list, 0 + 1.
    m_attempt.answers.append({static_cast<int>(m_attempt.answers.size()) + 1, chosen, correct, right});
    m_attempt.questionCount = questionCount;
    m_attempt.correctCount = correctCount;
    m_attempt.finishedAt = JournalTimestamp();
    m_journal.Record(m_attempt, false);
}

void AttemptRecorder::Ended(const Outcome &outcome)
{
    if (m_running)
        Finish(outcome, true);
}

void AttemptRecorder::BrokenOff(const Outcome &outcome)
{
    if (m_running)
        Finish(outcome, false);
}

void AttemptRecorder::Finish(const std::optional<Outcome> &outcome, bool finished)
{
    m_running = false;
    // Replaces the time of the last answer with the time of closing, with or without an outcome.
    m_attempt.finishedAt = JournalTimestamp();
    // Without an outcome the attempt stays as its last answer left it, with no per cent or mark.
    if (outcome) {
        m_attempt.student = outcome->student;
        m_attempt.className = outcome->className;
        m_attempt.questionCount = outcome->questionCount;
        m_attempt.correctCount = outcome->correctCount;
        m_attempt.percent = outcome->percent;
        m_attempt.mark = outcome->mark;
    }
    m_attempt.finished = finished;
    m_journal.Record(m_attempt, true);
    // Cleared only after Record has been given the full list.
    m_attempt.answers.clear(); // the id stays, for AttemptId()
}
