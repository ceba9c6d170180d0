#include "JournalDatabase.h"
#include "JournalStatements.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// libpq's own default, named where a locked journal must not take PGPORT's.
constexpr int DefaultPort = 5432;

// What libpq reads from the environment besides the credentials (the password and its file, the user): the
// server, how to reach it and what to ask of the session.
constexpr const char *ConnectionVariables[] = {"PGHOST", "PGHOSTADDR", "PGPORT", "PGDATABASE", "PGSERVICE",
    "PGSERVICEFILE", "PGSYSCONFDIR", "PGOPTIONS", "PGAPPNAME", "PGSSLMODE", "PGREQUIRESSL",
    "PGSSLCOMPRESSION", "PGSSLCERT", "PGSSLKEY", "PGSSLROOTCERT", "PGSSLCRL", "PGSSLCRLDIR", "PGSSLSNI",
    "PGREQUIREPEER", "PGSSLMINPROTOCOLVERSION", "PGSSLMAXPROTOCOLVERSION", "PGGSSENCMODE", "PGKRBSRVNAME",
    "PGGSSLIB", "PGCHANNELBINDING", "PGCONNECT_TIMEOUT", "PGCLIENTENCODING", "PGTARGETSESSIONATTRS",
    "PGLOADBALANCEHOSTS", "PGDATESTYLE", "PGTZ", "PGGEQO"};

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

// Adds the indexes and the classes' lists to a journal of the current version that lacks them. The indexes
// only speed up reading and the lists are the teacher's, so a file this process may not write is read
// without them.
void AddSqliteIndexes(QSqlDatabase &db)
{
    QSqlQuery query(db);
    for (const QString &statement : JournalStatements::SqliteIndexes() + JournalStatements::SqliteRosters()) {
        if (!query.exec(statement))
            return;
    }
    if (query.exec(JournalStatements::SqliteCountsKept()) && query.next() && query.value(0).toInt() == 3)
        return;
    query.finish();
    // The first count and the triggers together, under the write lock: no attempt may arrive between them.
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return;
    for (const QString &statement : JournalStatements::SqliteCounts()) {
        if (!query.exec(statement)) {
            query.exec(QStringLiteral("ROLLBACK"));
            return;
        }
    }
    if (!query.exec(QStringLiteral("COMMIT")))
        query.exec(QStringLiteral("ROLLBACK"));
}

} // namespace

QStringList JournalSchemaStatements(const QString &driverName)
{
    if (driverName == QLatin1String("QPSQL"))
        return JournalStatements::Postgresql();
    return JournalStatements::SqliteVersion1() + JournalStatements::SqliteVersion2()
        + JournalStatements::SqliteIndexes() + JournalStatements::SqliteRosters()
        + JournalStatements::SqliteCounts();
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
        QString options
            = QStringLiteral("connect_timeout=5;keepalives_idle=10;keepalives_interval=5;"
                             "keepalives_count=3;tcp_user_timeout=15000;application_name=testmark;"
                             "options=''");
        if (uri.pinned) {
            // libpq takes whatever the connection string leaves out from the environment: a locked machine's
            // journal names each setting that could send the attempt elsewhere or stop its delivery.
            if (uri.port <= 0)
                db.setPort(DefaultPort);
            // libpq's own defaults for what the URI cannot say.
            options += QStringLiteral(";hostaddr='';sslmode=prefer;target_session_attrs=any");
        }
        db.setConnectOptions(options);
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

void ClearConnectionEnvironment()
{
    for (const char *name : ConnectionVariables)
        qunsetenv(name);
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

namespace {

// libpq's PQsocket, from the libpq that Qt's PostgreSQL driver has loaded: the journal needs nothing else of
// libpq, so that a build needs neither its headers nor its import library (a Qt for MinGW-w64 may come with
// libpq.dll alone). On Windows the socket is a SOCKET, which libpq hands out cut to an int, as Windows
// itself allows: handles fit 32 bits.
int SocketOf(void *connection)
{
    using Function = int (*)(const void *);
    static const Function socketOf = [] {
        QLibrary libpq(QStringLiteral("libpq"), 5);
        return reinterpret_cast<Function>(libpq.resolve("PQsocket"));
    }();
    return socketOf ? socketOf(connection) : -1;
}

} // namespace

std::intptr_t JournalConnectionSocket(const QSqlDatabase &db)
{
    if (!IsPostgresql(db) || !db.driver())
        return -1;
    const QVariant handle = db.driver()->handle();
    // Qt's PostgreSQL driver hands out its PGconn pointer as an opaque pointer type, which Qt 6 names after
    // the struct behind libpq's typedef ("pg_conn*"); Qt's documentation still says "PGconn*".
    const QByteArray type = handle.typeName();
    if (!handle.isValid() || (type != "pg_conn*" && type != "PGconn*")
        || handle.metaType().sizeOf() != static_cast<qsizetype>(sizeof(void *)))
        return -1;
    void *connection = *static_cast<void *const *>(handle.constData());
    return connection ? SocketOf(connection) : -1;
}

int JournalSchemaVersion(QSqlDatabase &db)
{
    if (!TableExists(db, QStringLiteral("journal_meta")))
        return TableExists(db, QStringLiteral("attempts")) ? -1 : 0;
    QSqlQuery query(db);
    // From version 2 the class PCs may not read journal_meta; the server tells the version through a
    // function instead.
    if (IsPostgresql(db)
        && query.exec(QStringLiteral("SELECT to_regprocedure('journal_schema_version()') IS NOT NULL"))
        && query.next() && query.value(0).toBool()) {
        if (!query.exec(QStringLiteral("SELECT journal_schema_version()")) || !query.next())
            return -1;
    } else if (!query.exec(QStringLiteral("SELECT max(schema_version) FROM journal_meta")) || !query.next()) {
        return -1;
    }
    return query.value(0).isNull() ? 0 : query.value(0).toInt();
}

namespace {

// Runs the statements that bring the journal from `version` to the current one, inside the caller's
// transaction. On failure *failure holds the driver's error.
bool Upgrade(QSqlDatabase &db, int version, QSqlError *failure)
{
    QStringList statements;
    if (IsPostgresql(db))
        statements = JournalStatements::Postgresql(); // creates or upgrades alike, and records the version
    else
        statements = (version == 0 ? JournalStatements::SqliteVersion1() : QStringList())
            + JournalStatements::SqliteVersion2() + JournalStatements::SqliteIndexes()
            + JournalStatements::SqliteRosters() + JournalStatements::SqliteCounts();
    if (statements.isEmpty()) {
        *failure = QSqlError(
            QStringLiteral("нет описания журнала для PostgreSQL в программе"), {}, QSqlError::UnknownError);
        return false;
    }
    QSqlQuery query(db);
    for (const QString &statement : statements) {
        if (!query.exec(statement)) {
            *failure = query.lastError();
            return false;
        }
    }
    if (IsPostgresql(db))
        return true;
    query.prepare(version == 0 ? QStringLiteral("INSERT INTO journal_meta (schema_version) VALUES (?)")
                               : QStringLiteral("UPDATE journal_meta SET schema_version = ?"));
    query.addBindValue(CurrentJournalVersion);
    if (!query.exec()) {
        *failure = query.lastError();
        return false;
    }
    return true;
}

} // namespace

bool CreateJournalSchema(QSqlDatabase &db, QString *error)
{
    const auto refuse = [&](int version) {
        if (error)
            *error = version < 0 ? QStringLiteral("не удаётся прочитать версию журнала в базе")
                                 : QStringLiteral("журнал в базе другой версии (%1, программа знает %2)")
                                       .arg(version)
                                       .arg(CurrentJournalVersion);
        return false;
    };
    int version = JournalSchemaVersion(db);
    if (version == CurrentJournalVersion) {
        // The server's indexes come with the administrator's setup file.
        if (!IsPostgresql(db))
            AddSqliteIndexes(db);
        return true;
    }
    if (version < 0 || version > CurrentJournalVersion)
        return refuse(version);

    const bool postgresql = IsPostgresql(db);
    QSqlQuery query(db);
    QString reason;
    // Two programs that find the same journal missing or old take turns: SQLite's write lock from the
    // start of the transaction, a lock of the transaction on the server.
    const bool begun = postgresql
        ? db.transaction() && Exec(query, QStringLiteral("SELECT pg_advisory_xact_lock(7401952003)"), &reason)
        : Exec(query, QStringLiteral("BEGIN IMMEDIATE"), &reason);
    if (!begun) {
        if (error)
            *error = reason.isEmpty() ? Reason(db.lastError()) : reason;
        if (postgresql)
            db.rollback();
        return false;
    }
    const auto rollback = [&] {
        if (postgresql)
            db.rollback();
        else
            QSqlQuery(QStringLiteral("ROLLBACK"), db);
    };
    version = JournalSchemaVersion(db); // another program may have done it meanwhile
    if (version == CurrentJournalVersion || version < 0 || version > CurrentJournalVersion) {
        rollback();
        return version == CurrentJournalVersion || refuse(version);
    }
    QSqlError failure;
    if (!Upgrade(db, version, &failure)) {
        rollback();
        // A server's journal of version 1 is upgraded by the administrator's setup file; a role that may
        // not do it (a class PC's) goes on with version 1 as far as it can.
        if (postgresql && version == 1 && failure.nativeErrorCode() == QLatin1String("42501"))
            return true;
        if (error)
            *error = Reason(failure);
        return false;
    }
    const bool committed = postgresql ? db.commit() : query.exec(QStringLiteral("COMMIT"));
    if (!committed) {
        if (error)
            *error = Reason(postgresql ? db.lastError() : query.lastError());
        rollback();
        return false;
    }
    return true;
}
