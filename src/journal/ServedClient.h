#pragma once

#include "journal/JournalUri.h"
#include "journal/JournalWorker.h"
#include "journal/ServedReplay.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <optional>
#include <utility>

// The class PC's side of a lesson served by the school's server, without a window: it fetches the test of
// the lesson open for this PC into memory (nothing of it is written to disk), hands each chosen option over
// in the background through a spool of its own, which holds the answers and never a key, and asks for the
// server's verdict at the end. One attempt per client; it hands over the answers of every attempt its spool
// holds, those an earlier client left there too.
class ServedClient {
public:
    static constexpr int FetchWaitMs = 8000;

    // spoolPath: the SQLite file that keeps the answers until the server has them; empty (or one that cannot
    // be written) keeps them in memory only.
    ServedClient(JournalUri uri, QString spoolPath);
    // Stops; the answers the server does not have yet stay in the spool.
    ~ServedClient();
    ServedClient(const ServedClient &) = delete;
    ServedClient &operator=(const ServedClient &) = delete;

    // Asks the server for the test of the lesson open for this PC, which issues an attempt for it. Waits
    // for the server FetchWaitMs at most. None with a Russian reason: no lesson open here, the server away,
    // too slow or refusing.
    std::optional<ServedReplay> Fetch(const QString &student, const QString &className, QString *error);
    // The option chosen at the asked block `number` (1, 2, 3...; -1 for none), handed over in the
    // background: never waits for the server.
    void Answer(int number, int chosen);
    // Waits up to timeoutMs for every answer to reach the server, then asks for the verdict. None with a
    // Russian reason when the server is away or has not got every answer yet: ask again later.
    std::optional<ServedVerdict> Verdict(int timeoutMs, QString *error);
    // The verdict if the server has given it, without waiting: else it is asked for in the background
    // (again after a refusal), for a caller that must not wait, such as the window's thread.
    std::optional<ServedVerdict> VerdictIfGiven();
    // Opens the connection to the server and the spool in the background, so that a fetch later costs only
    // the fetch, and starts handing over what the spool holds from earlier runs (a program that ended or
    // crashed before every answer of its attempt reached the server), without waiting. Asks the server
    // nothing of a test; a connection that broke meanwhile is opened again at the fetch.
    void Prepare();
    // What went wrong with the answers, in Russian (the server refused one; the spool could not be written,
    // so they are kept in memory only), the latest; empty when nothing did.
    QString Problem() const;

private:
    void Run();
    void StartWorker(JournalWorker::Lock &lock);

    const JournalUri m_uri;
    const QString m_spoolPath;
    // Under the worker's lock. The worker does all the talking to the server on one connection of its own,
    // as a PC holds one: the fetch, the answers and the verdict.
    QString m_attempt;
    std::deque<std::pair<int, int>> m_pending; // handed to the worker, not yet in its spool
    QString m_problem;
    std::optional<std::pair<QString, QString>> m_fetchAsked; // the student and the class
    bool m_prepareAsked = false;
    bool m_fetchDone = false;
    QByteArray m_fetched; // the server's answer to the fetch; empty when it failed
    bool m_verdictAsked = false;
    bool m_verdictDone = false;
    std::optional<ServedVerdict> m_verdict;
    QString m_reason; // why the last fetch or verdict failed
    mutable JournalWorker m_worker {QStringLiteral("served lesson")};
};
