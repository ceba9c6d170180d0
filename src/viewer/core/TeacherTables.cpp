#include "viewer/core/TeacherTables.h"

#include "viewer/core/JournalFilter.h"

#include "journal/JournalDatabase.h"

#include <QSqlQuery>

namespace TeacherTables {

bool Missing(const QSqlError &failure)
{
    return failure.nativeErrorCode() == QLatin1String("42P01")
        || failure.text().contains(QLatin1String("no such table"));
}

bool Insert(QSqlDatabase &db, const QString &sql, const QVariantList &values, QSqlError *failure)
{
    for (bool again = true;; again = false) {
        QSqlQuery query(db);
        // SQLite refuses a statement on a table it lacks when it is prepared; the binding would hide why.
        if (query.prepare(sql)) {
            for (const QVariant &value : values)
                query.addBindValue(value);
            if (query.exec())
                return true;
        }
        *failure = query.lastError();
        QString ignored;
        if (!again || !Missing(*failure) || IsPostgres(db.driverName())
            || JournalSchemaVersion(db) != CurrentJournalVersion || !CreateJournalSchema(db, &ignored))
            return false;
    }
}

} // namespace TeacherTables
