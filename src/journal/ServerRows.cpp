#include "ServerRows.h"

#include "JournalRows.h"

#include <QSqlQuery>

namespace ServerRows {

Submitted Submit(QSqlDatabase &server, const JournalAttempt &attempt, QString *error)
{
    bool added = false;
    if (JournalRows::Insert(server, attempt, error, &added)) {
        if (added)
            return Submitted::Inserted;
        // A role that may read the row tells a repeat from another attempt under the same id; the PCs'
        // insert-only role cannot, and takes the row for its own.
        QString ignored;
        const std::optional<JournalAttempt> there = JournalRows::Read(server, attempt.id, &ignored);
        return there && *there != attempt ? Submitted::Conflict : Submitted::AlreadyThere;
    }
    QSqlQuery alive(server);
    return alive.exec(QStringLiteral("SELECT 1")) ? Submitted::Refused : Submitted::Failed;
}

} // namespace ServerRows
