#include "AttemptRecorder.h"

#include "Journal.h"
#include "base/LoginName.h"

#include <QFile>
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

void AttemptRecorder::started(std::shared_ptr<QFile> testFile)
{
    if (m_running)
        finish(m_sofar, false);
    m_attempt = JournalAttempt {};
    m_sofar = Outcome {};
    m_attempt.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_attempt.startedAt = JournalTimestamp();
    m_attempt.host = m_identity.host;
    m_attempt.osUser = m_identity.osUser;
    m_attempt.programVersion = m_identity.programVersion;
    m_testFile = std::move(testFile);
    m_running = true;
    // A server that was down at the last attempt may be back.
    m_journal.deliverPending();
}

void AttemptRecorder::answered(int chosen, int correct, bool right, const Outcome &sofar)
{
    if (!m_running)
        return;
    m_attempt.answers.append({static_cast<int>(m_attempt.answers.size()) + 1, chosen, correct, right});
    m_sofar = sofar;
}

void AttemptRecorder::ended(const Outcome &outcome)
{
    if (m_running)
        finish(outcome, true);
}

void AttemptRecorder::brokenOff(const Outcome &outcome)
{
    if (m_running)
        finish(outcome, false);
}

void AttemptRecorder::finish(const Outcome &outcome, bool finished)
{
    m_running = false;
    m_attempt.finishedAt = JournalTimestamp();
    m_attempt.student = outcome.student;
    m_attempt.className = outcome.className;
    m_attempt.questionCount = outcome.questionCount;
    m_attempt.correctCount = outcome.correctCount;
    m_attempt.percent = outcome.percent;
    m_attempt.mark = outcome.mark;
    m_attempt.finished = finished;
    m_journal.record(std::move(m_attempt), std::move(m_testFile));
    m_attempt = JournalAttempt {};
    m_testFile.reset();
}
