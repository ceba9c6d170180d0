#include "DeliveryService.h"

#include "DropFolder.h"
#include "JournalDatabase.h"
#include "JournalDelivery.h"
#include "JournalLog.h"
#include "ServerRows.h"

#include <QFile>
#include <QSqlDatabase>
#include <QThread>

#include <cstdlib>

namespace {

const QString Connection = QStringLiteral("testmark-deliver");

} // namespace

DeliveryService::DeliveryService(JournalUri uri, QString folder)
    : m_uri(std::move(uri))
    , m_folder(std::move(folder))
    , m_watchdog(
          [display = m_uri.Display()] {
              LogJournalProblem(SystemLogLevel::Error,
                  QStringLiteral("journal server %1 stopped answering in a step that cannot be ended; the "
                                 "service ends to be started again")
                      .arg(display));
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
    m_watchdog.Begin(NetworkWatchdog::Clock::now() + JournalDelivery::NetworkStep);
    {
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
    m_watchdog.Watch(-1);
    CloseJournalDatabase(Connection);
    m_open = false;
}

bool DeliveryService::Pass(QString *reason)
{
    const QStringList waiting = DropFolder::Waiting(m_folder);
    if (waiting.isEmpty())
        return true;
    if (!Open(reason))
        return false;
    for (const QString &path : waiting) {
        QString error;
        const std::optional<JournalAttempt> attempt = DropFolder::Read(path, &error);
        if (!attempt) {
            DropFolder::SetAside(path);
            LogJournalProblem(SystemLogLevel::Error, QStringLiteral("%1 set aside: %2").arg(path, error));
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
        case ServerRows::Submitted::Inserted:
        case ServerRows::Submitted::AlreadyThere:
            QFile::remove(path);
            break;
        case ServerRows::Submitted::Conflict:
        case ServerRows::Submitted::Refused: {
            const QString held = DropFolder::SetAside(path);
            LogJournalProblem(SystemLogLevel::Error,
                QStringLiteral("the journal server did not take attempt %1 (%2): %3; kept as %4")
                    .arg(attempt->id, attempt->host,
                        error.isEmpty() ? QStringLiteral("another attempt with this id is there") : error,
                        held.isEmpty() ? path : held));
            break;
        }
        case ServerRows::Submitted::Failed:
            *reason = error;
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
            return DropFolder::Waiting(m_folder).isEmpty() ? 0 : 1;
        }
        QThread::msleep(
            failures > 0 ? static_cast<unsigned long>(JournalDelivery::RetryDelay(failures).count()) : 1000);
    }
}
