/*
 * Supplies the test window with a test fetched from the server, sends the answers back and obtains
 * the score. An attempt runs through Fetch, Answer and Verdict; m_fetched tells whether the
 * current client holds one, and m_score keeps the result until the next Fetch. When the verdict is
 * late, a timer goes on asking for it and Poll shows it. A session made with a reason instead of
 * an address has no client, and its Fetch throws that reason.
 */
#include "ServedSession.h"

#include "app/Unit3.h"
#include "base/Exception.h"
#include "base/Win1251.h"
#include "journal/ServedClient.h"
#include "toolkit/TApplication.h"

namespace {

ServedTest::Block BlockOf(const ServedBlock &served)
{
    ServedTest::Block block;
    if (served.caption)
        block.caption = AnsiString(*served.caption);
    block.options.reserve(served.options.size());
    for (const std::string &option : served.options)
        block.options.emplace_back(option);
    return block;
}

ServedTest::Score ScoreOf(const ServedVerdict &verdict)
{
    return {verdict.correct, verdict.questionLines, verdict.percent, verdict.mark, verdict.pieEndAngle};
}

} // namespace

ServedSession::ServedSession(const JournalUri &uri, const QString &spoolPath, QObject *application)
    : QObject(application)
    , m_uri(uri)
    , m_spoolPath(spoolPath)
{
    ReadyNext();
    m_poll.setInterval(PollMs);
    connect(&m_poll, &QTimer::timeout, this, &ServedSession::Poll);
    ServedTestSource = this;
}

ServedSession::ServedSession(const QString &reason, QObject *application)
    : QObject(application)
    , m_unavailable(reason)
{
    // With m_uri empty Fetch throws before m_fetched can be set, so Answer and Verdict never touch
    // the null client.
    ServedTestSource = this;
}

ServedSession::~ServedSession()
{
    if (ServedTestSource == this)
        ServedTestSource = nullptr;
}

ServedTest::Replay ServedSession::Fetch(const AnsiString &student, const AnsiString &className)
{
    if (!m_uri)
        throw Exception(Win1251::FromDisplay(m_unavailable));
    // Polling for the previous attempt ends here, so its late verdict cannot appear during the new
    // test.
    m_poll.stop();
    m_score.reset();
    m_verdictWaited = false;
    // One attempt per client.
    if (m_fetched) {
        // The old client is destroyed first: assigning the new one directly would build it while
        // the old one still lived, giving two at once.
        m_client.reset();
        m_client = std::make_unique<ServedClient>(*m_uri, m_spoolPath);
        m_fetched = false;
    }
    QString error;
    const std::optional<ServedReplay> served
        = m_client->Fetch(Win1251::ToDisplay(student), Win1251::ToDisplay(className), &error);
    // After a failed fetch m_fetched stays false, so the next try uses the same client.
    if (!served)
        throw Exception(
            Win1251::FromDisplay(QStringLiteral("Не удалось получить тест с сервера школы: ") + error));
    m_fetched = true;
    Replay replay;
    replay.blocks.reserve(served->blocks.size());
    for (const ServedBlock &block : served->blocks)
        replay.blocks.push_back(BlockOf(block));
    if (served->cutOff)
        replay.cutOff = BlockOf(*served->cutOff);
    replay.afterEnd = BlockOf(served->afterEnd);
    return replay;
}

void ServedSession::Answer(std::int32_t number, std::int32_t chosen)
{
    if (m_fetched)
        m_client->Answer(number, chosen);
}

std::optional<ServedTest::Score> ServedSession::Verdict()
{
    // A known score is returned again without asking; with no attempt fetched the result is empty.
    if (m_score || !m_fetched)
        return m_score;
    // Only the first call for an attempt may block, for up to 2000 ms. Later calls leave the
    // asking to the timer, every 500 ms.
    if (!m_verdictWaited) {
        m_verdictWaited = true;
        if (const std::optional<ServedVerdict> verdict = m_client->Verdict(VerdictWaitMs, nullptr))
            m_score = ScoreOf(*verdict);
    }
    // ReadyNext clears m_fetched but not m_score, so repeated calls still get this score.
    if (m_score)
        ReadyNext();
    else
        m_poll.start();
    return m_score;
}

void ServedSession::ReadyNext()
{
    // The attempt is over: the next one's client connects while the results are read, not at the next "ОК".
    // The server has all its answers, so the old client goes first, one connection at a time.
    m_client.reset();
    m_client = std::make_unique<ServedClient>(*m_uri, m_spoolPath);
    m_client->Prepare();
    m_fetched = false;
}

void ServedSession::Poll()
{
    const std::optional<ServedVerdict> verdict = m_client->VerdictIfGiven();
    if (!verdict)
        return;
    // The timer must stop before ReadyNext, since the new client has no attempt to ask about.
    m_poll.stop();
    m_score = ScoreOf(*verdict);
    ReadyNext();
    // Without a results window the score is only kept, for Verdict to return.
    if (!Form3)
        return;
    // This runs from a timer's signal, and an exception must not pass through Qt's event loop.
    try {
        ShowServedScore(m_score);
    } catch (const Exception &e) {
        if (Application)
            Application->ShowException(e);
    }
}
