/*
 * Moves attempt files from a folder into the journal database over one named Qt SQL connection.
 * Run loops over Pass, which picks the files that are due, opens the connection when there is work
 * and submits the files one by one; the result decides whether a file is removed, renamed or put
 * off. The connection stays open between passes until a step fails, a single run ends or the
 * object is destroyed. Database calls run between the watchdog's Begin and End, so each has a
 * deadline. Retry pauses live only in memory, so a restarted service tries every file at once.
 */
#include "DeliveryService.h"

#include "DropFolder.h"
#include "JournalDatabase.h"
#include "JournalDelivery.h"
#include "JournalLog.h"
#include "ServerRows.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <cstdlib>

namespace {

const QString Connection = QStringLiteral("testmark-deliver");

} // namespace

// Members are initialised in the order the class declares them, so m_uri is already filled when
// the watchdog's handler copies its display text.
DeliveryService::DeliveryService(JournalUri uri, QString folder)
    : m_uri(std::move(uri))
    , m_folder(std::move(folder))
    , m_watchdog(
          [display = m_uri.Display()] {
              LogJournalProblem(SystemLogLevel::Error,
                  QStringLiteral("journal server %1 stopped answering in a step that cannot be ended; the "
                                 "service ends to be started again")
                      .arg(display));
              // _Exit skips exit handlers and static destructors, which could block on the very
              // call that is stuck.
              std::_Exit(Stuck);
          },
          JournalDelivery::NetworkStep)
{ }

DeliveryService::~DeliveryService()
{
    Close();
}

bool DeliveryService::Open(QString *reason)
{
    if (m_open)
        return true;
    // One deadline covers connecting, preparing the session and creating the schema together.
    m_watchdog.Begin(NetworkWatchdog::Clock::now() + JournalDelivery::NetworkStep);
    {
        // The handle lives in this block only, since Qt wants no QSqlDatabase copy in use when
        // Close drops the connection.
        QSqlDatabase db = OpenJournalDatabase(m_uri, Connection, reason);
        if (db.isOpen())
            m_watchdog.Watch(JournalConnectionSocket(db));
        m_open = db.isOpen() && PrepareJournalSession(db, reason) && CreateJournalSchema(db, reason);
    }
    m_watchdog.End();
    if (!m_open)
        Close();
    return m_open;
}

void DeliveryService::Close()
{
    // The watchdog lets go of the socket first: once it is closed, the system may give the same
    // descriptor number to something else.
    m_watchdog.Watch(-1);
    CloseJournalDatabase(Connection);
    m_open = false;
}

bool DeliveryService::Answers()
{
    if (!m_open)
        return false;
    // With false, Qt does not reopen a closed connection here, so the answer is about the one that
    // just failed.
    QSqlDatabase db = QSqlDatabase::database(Connection, false);
    m_watchdog.Begin(NetworkWatchdog::Clock::now() + JournalDelivery::NetworkStep);
    const bool answers = db.isOpen() && QSqlQuery(db).exec(QStringLiteral("SELECT 1"));
    m_watchdog.End();
    return answers;
}

void DeliveryService::Later(const QString &path, const QString &why)
{
    // The first failure creates the entry with a count of 0, so the first pause is RetryDelay(1).
    Deferred &deferred = m_deferred[path];
    ++deferred.failures;
    const auto pause = JournalDelivery::RetryDelay(deferred.failures);
    deferred.due = NetworkWatchdog::Clock::now() + pause;
    LogJournalProblem(SystemLogLevel::Warning,
        QStringLiteral("%1 tried again in %2 s: %3").arg(path).arg(pause.count() / 1000).arg(why));
}

bool DeliveryService::Pass(QString *reason)
{
    const QStringList all = DropFolder::Waiting(m_folder);
    // Files that are gone (delivered by a later pass, removed by the administrator) are forgotten.
    for (auto it = m_deferred.begin(); it != m_deferred.end();)
        it = all.contains(it->first) ? std::next(it) : m_deferred.erase(it);
    QStringList waiting;
    const auto now = NetworkWatchdog::Clock::now();
    for (const QString &path : all) {
        const auto deferred = m_deferred.find(path);
        // A file without an entry has not failed yet and is taken at once.
        if (deferred == m_deferred.end() || deferred->second.due <= now)
            waiting << path;
    }
    // With nothing due the server is not contacted, and Run counts the pass as a success.
    if (waiting.isEmpty())
        return true;
    if (!Open(reason))
        return false;
    for (const QString &path : waiting) {
        QString error;
        bool later = false;
        const std::optional<JournalAttempt> attempt = DropFolder::Read(path, &error, &later);
        if (!attempt) {
            if (later) {
                Later(path, error);
                continue;
            }
            const QString held = DropFolder::SetAside(path);
            LogJournalProblem(SystemLogLevel::Error, QStringLiteral("%1 set aside: %2").arg(path, error));
            // The file still has its old name, so without a pause the next pass would read and log
            // it again.
            if (held.isEmpty())
                Later(path, QStringLiteral("could not be renamed"));
            continue;
        }
        ServerRows::Submitted result = ServerRows::Submitted::Failed;
        {
            QSqlDatabase db = QSqlDatabase::database(Connection, false);
            m_watchdog.Begin(NetworkWatchdog::Clock::now() + JournalDelivery::NetworkStep);
            result = ServerRows::Submit(db, *attempt, &error);
            m_watchdog.End();
        }
        switch (result) {
        // The file goes only after the server's answer. If the service ends between the two, the
        // file is submitted again, and AlreadyThere lets it be removed then.
        case ServerRows::Submitted::Inserted:
        case ServerRows::Submitted::AlreadyThere:
            QFile::remove(path);
            m_deferred.erase(path);
            break;
        case ServerRows::Submitted::Conflict:
        case ServerRows::Submitted::Refused: {
            const QString held = DropFolder::SetAside(path);
            LogJournalProblem(SystemLogLevel::Error,
                QStringLiteral("the journal server did not take attempt %1 (%2): %3; kept as %4")
                    .arg(attempt->id, attempt->host,
                        error.isEmpty() ? QStringLiteral("another attempt with this id is there") : error,
                        held.isEmpty() ? path : held));
            if (held.isEmpty())
                Later(path, QStringLiteral("could not be renamed"));
            break;
        }
        case ServerRows::Submitted::Failed:
            // The server answers, so the failure is this attempt's (a lock another session holds on its
            // id): the rest go on.
            if (Answers()) {
                Later(path, error);
                break;
            }
            *reason = error;
            // Closing makes the next pass connect anew. This file and those after it get no
            // failure of their own, as the server is at fault.
            Close();
            return false;
        }
    }
    return true;
}

int DeliveryService::Run(bool once)
{
    int failures = 0;
    bool awayLogged = false;
    for (;;) {
        QString reason;
        if (Pass(&reason)) {
            failures = 0;
            awayLogged = false;
        } else {
            ++failures;
            // Logged once per outage; the next successful pass arms the message again.
            if (!awayLogged) {
                awayLogged = true;
                LogJournalProblem(SystemLogLevel::Warning,
                    QStringLiteral("journal server %1 not reached: %2; %3 attempt(s) wait in %4; retrying")
                        .arg(m_uri.Display(), reason)
                        .arg(DropFolder::Waiting(m_folder).size())
                        .arg(m_folder));
            }
        }
        if (once) {
            Close();
            // The folder decides the code, not the pass: a file put off still counts as waiting,
            // while one renamed to .held does not.
            return DropFolder::Waiting(m_folder).isEmpty() ? 0 : 1;
        }
        QThread::msleep(
            failures > 0 ? static_cast<unsigned long>(JournalDelivery::RetryDelay(failures).count()) : 1000);
    }
}
