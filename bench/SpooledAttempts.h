#pragma once

#include "journal/JournalDatabase.h"

#include <QSqlQuery>
#include <QString>
#include <QUuid>

// The attempts a PC's spool still holds (delivered ones leave it), -1 when it cannot be read.
inline int SpooledAttempts(const QString &path)
{
    const QString name = QStringLiteral("count-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    int count = -1;
    {
        JournalUri uri;
        uri.path = path;
        QString error;
        QSqlDatabase db = OpenJournalDatabase(uri, name, &error);
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("SELECT count(*) FROM attempts")) && query.next())
            count = query.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(name);
    return count;
}
