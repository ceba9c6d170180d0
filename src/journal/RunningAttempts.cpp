/*
 * Selects the unfinished attempts marked live in a SQLite journal, then drops each row whose run
 * is no UUID, whose last time is unreadable or too old, or whose run no longer holds its lock. The
 * lock is probed last, so stale rows cost no file access.
 */
#include "RunningAttempts.h"

#include "SpoolFile.h"

#include <QSqlQuery>
#include <QTimeZone>
#include <QUuid>

#include <map>

namespace RunningAttempts {

std::set<QString> Of(const QSqlDatabase &db, const QDateTime &nowUtc)
{
    std::set<QString> running;
    if (db.driverName() != QLatin1String("QSQLITE"))
        return running;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT a.id, s.detail, a.finished_at FROM spool_state s "
                                 "JOIN attempts a ON a.id = s.attempt_id "
                                 "WHERE s.state = 'live' AND a.finished = 0"));
    if (!query.exec())
        return running; // a journal no program marked
    // At 12:00 the bound is 10:30; an attempt last written at exactly 10:30 still counts.
    const QDateTime since = nowUtc.addSecs(-std::chrono::seconds(MaxSilence).count());
    std::map<QString, bool> held; // each run's lock probed once
    while (query.next()) {
        const QString run = query.value(1).toString();
        // A run is a UUID; anything else names no lock file of ours.
        if (QUuid::fromString(run).isNull())
            continue;
        QDateTime last = QDateTime::fromString(query.value(2).toString(), Qt::ISODateWithMs);
        // A time stored without an offset parses as local. This relabels the same clock reading as
        // UTC instead of converting it: on a PC at UTC+3, 10:45 would otherwise mean 07:45 UTC and
        // look too old.
        if (last.isValid() && last.timeSpec() == Qt::LocalTime)
            last.setTimeZone(QTimeZone::utc());
        if (!last.isValid() || last < since)
            continue;
        auto at = held.find(run);
        if (at == held.end())
            at = held.emplace(run, SpoolFile::RunHeld(SpoolFile::RunLockPath(db.databaseName(), run))).first;
        if (at->second)
            running.insert(query.value(0).toString());
    }
    return running;
}

} // namespace RunningAttempts
