#include "JournalDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>

namespace {

bool IsPostgresql(const QSqlDatabase &db)
{
    return db.driverName() == QLatin1String("QPSQL");
}

QString Reason(const QSqlError &error)
{
    // Driver texts carry server messages and never the connection's password.
    QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("неизвестная ошибка базы данных") : text;
}

bool Exec(QSqlQuery &query, const QString &sql, QString *error)
{
    if (query.exec(sql))
        return true;
    if (error)
        *error = Reason(query.lastError());
    return false;
}

bool TableExists(QSqlDatabase &db, const QString &table)
{
    QSqlQuery query(db);
    if (IsPostgresql(db)) {
        // to_regclass needs no right on the table itself, so it works for the class PCs' insert-only role.
        query.prepare(QStringLiteral("SELECT to_regclass(?) IS NOT NULL"));
        query.addBindValue(table);
    } else {
        query.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"));
        query.addBindValue(table);
    }
    return query.exec() && query.next() && query.value(0).toBool();
}

} // namespace

QStringList JournalSchemaStatements(const QString &driverName)
{
    // Both dialects take the same text; the driver is named so that a later version can differ.
    Q_UNUSED(driverName);
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS journal_meta (schema_version integer NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS attempts ("
                       "id text PRIMARY KEY, "
                       "started_at text NOT NULL, "
                       "finished_at text NOT NULL, "
                       "student text NOT NULL, "
                       "\"class\" text NOT NULL, "
                       "question_count integer NOT NULL, "
                       "correct_count integer NOT NULL, "
                       "percent integer, "
                       "mark integer, "
                       "finished integer NOT NULL CHECK (finished IN (0, 1)), "
                       "test_sha256 text NOT NULL, "
                       "host text NOT NULL, "
                       "os_user text NOT NULL, "
                       "program_version text NOT NULL, "
                       "test_questions integer)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS answers ("
                       "attempt_id text NOT NULL REFERENCES attempts (id) ON DELETE CASCADE, "
                       "number integer NOT NULL, "
                       "chosen integer NOT NULL, "
                       "correct integer NOT NULL, "
                       "\"right\" integer NOT NULL CHECK (\"right\" IN (0, 1)), "
                       "PRIMARY KEY (attempt_id, number))"),
    };
}

QSqlDatabase OpenJournalDatabase(const JournalUri &uri, const QString &connectionName, QString *error)
{
    const bool sqlite = uri.kind == JournalUri::Kind::Sqlite;
    QSqlDatabase db = QSqlDatabase::addDatabase(
        sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), connectionName);
    if (!db.isValid()) {
        if (error)
            *error = sqlite ? QStringLiteral("нет драйвера SQLite для Qt (пакет libqt6sql6-sqlite)")
                            : QStringLiteral("нет драйвера PostgreSQL для Qt (пакет libqt6sql6-psql)");
        return db;
    }
    if (sqlite) {
        const QFileInfo file(uri.path);
        if (!QDir().mkpath(file.absolutePath())) {
            if (error)
                *error = QStringLiteral("не удаётся создать папку %1").arg(file.absolutePath());
            return db;
        }
        db.setDatabaseName(uri.path);
        // Several processes of one PC may share the file; wait for a lock instead of failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    } else {
        db.setDatabaseName(uri.database);
        if (!uri.user.isEmpty())
            db.setUserName(uri.user);
        if (!uri.password.isEmpty())
            db.setPassword(uri.password);
        // libpq takes a host that starts with "/" as the folder of the Unix socket.
        db.setHostName(uri.socketDir.isEmpty() ? uri.host : uri.socketDir);
        if (uri.port > 0)
            db.setPort(uri.port);
        // A server or network that stops answering must not hold the journal's thread (or the end of the
        // program) for long: a bounded connect, keepalives while waiting for a reply, and a bound on data
        // the server does not acknowledge. options='' keeps the user's PGOPTIONS (and a service file's
        // options) out of the session: the journal's session is the program's, not the user's.
        db.setConnectOptions(
            QStringLiteral("connect_timeout=5;keepalives_idle=10;keepalives_interval=5;"
                           "keepalives_count=3;tcp_user_timeout=15000;application_name=testmark;options=''"));
    }
    if (!db.open()) {
        if (error)
            *error = Reason(db.lastError());
        return db;
    }
    if (sqlite) {
        QSqlQuery query(db);
        QString reason;
        // Test the file before use: a file that is no database is reported here, not at the first write.
        if (!Exec(query, QStringLiteral("PRAGMA journal_mode=WAL"), &reason) || !query.next()
            || !Exec(query, QStringLiteral("PRAGMA synchronous=FULL"), &reason)
            || !Exec(query, QStringLiteral("PRAGMA foreign_keys=ON"), &reason)) {
            if (error)
                *error = reason.isEmpty() ? QStringLiteral("файл не является базой SQLite") : reason;
            db.close();
        }
    }
    return db;
}

void CloseJournalDatabase(const QString &connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

bool PrepareJournalSession(QSqlDatabase &db, QString *error)
{
    if (!IsPostgresql(db))
        return true;
    // libpq sends PGDATESTYLE, PGTZ and PGGEQO from the environment when the session starts, and a setting
    // can come from the user's side: the session is set as the journal needs it. A server that
    // takes the connection and then works too slowly ends the statement itself.
    QSqlQuery query(db);
    for (const char *statement : {"SET DateStyle = 'ISO, MDY'", "SET TimeZone = 'UTC'", "SET geqo = on",
             "SET statement_timeout = 15000"}) {
        if (!Exec(query, QString::fromLatin1(statement), error))
            return false;
    }
    return true;
}

std::intptr_t JournalConnectionSocket(const QSqlDatabase &db)
{
    if (!IsPostgresql(db) || !db.driver())
        return -1;
    const QVariant handle = db.driver()->handle();
    // Qt's PostgreSQL driver hands out its PGconn pointer as an opaque pointer type, which Qt 6 names after
    // the struct behind libpq's typedef ("pg_conn*"); Qt's documentation still says "PGconn*".
    const QByteArray type = handle.typeName();
    if (!handle.isValid() || (type != "pg_conn*" && type != "PGconn*")
        || handle.metaType().sizeOf() != static_cast<qsizetype>(sizeof(PGconn *)))
        return -1;
    PGconn *connection = *static_cast<PGconn *const *>(handle.constData());
    return connection ? PQsocket(connection) : -1;
}

int JournalSchemaVersion(QSqlDatabase &db)
{
    if (!TableExists(db, QStringLiteral("journal_meta")))
        return TableExists(db, QStringLiteral("attempts")) ? -1 : 0;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT max(schema_version) FROM journal_meta")) || !query.next())
        return -1;
    return query.value(0).isNull() ? 0 : query.value(0).toInt();
}

bool CreateJournalSchema(QSqlDatabase &db, QString *error)
{
    const int version = JournalSchemaVersion(db);
    if (version == kJournalSchemaVersion)
        return true;
    if (version != 0) {
        if (error)
            *error = version < 0 ? QStringLiteral("не удаётся прочитать версию журнала в базе")
                                 : QStringLiteral("журнал в базе другой версии (%1, программа знает %2)")
                                       .arg(version)
                                       .arg(kJournalSchemaVersion);
        return false;
    }
    if (!db.transaction()) {
        if (error)
            *error = Reason(db.lastError());
        return false;
    }
    QSqlQuery query(db);
    for (const QString &statement : JournalSchemaStatements(db.driverName())) {
        if (!Exec(query, statement, error)) {
            db.rollback();
            return false;
        }
    }
    query.prepare(QStringLiteral("INSERT INTO journal_meta (schema_version) VALUES (?)"));
    query.addBindValue(kJournalSchemaVersion);
    if (!query.exec()) {
        if (error)
            *error = Reason(query.lastError());
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        if (error)
            *error = Reason(db.lastError());
        return false;
    }
    return true;
}
