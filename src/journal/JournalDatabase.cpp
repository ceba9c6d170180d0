#include "JournalDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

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

namespace {

// Version 1 in SQLite: the tables as the program first made them.
QStringList SqliteVersion1Statements()
{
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
                       "program_version text NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS answers ("
                       "attempt_id text NOT NULL REFERENCES attempts (id) ON DELETE CASCADE, "
                       "number integer NOT NULL, "
                       "chosen integer NOT NULL, "
                       "correct integer NOT NULL, "
                       "\"right\" integer NOT NULL CHECK (\"right\" IN (0, 1)), "
                       "PRIMARY KEY (attempt_id, number))"),
    };
}

// From version 1 to 2 in SQLite: the columns and tables of the server's version 2. What only the server
// sets stays NULL in a file of the PC.
QStringList SqliteVersion2Statements()
{
    const QString now = QStringLiteral("DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))");
    return {
        QStringLiteral("ALTER TABLE attempts ADD COLUMN test_questions integer"),
        QStringLiteral("ALTER TABLE attempts ADD COLUMN received_at text"),
        QStringLiteral("ALTER TABLE attempts ADD COLUMN client_addr text"),
        QStringLiteral(
            "ALTER TABLE attempts ADD COLUMN judged_by text CHECK (judged_by IN ('key', 'answers'))"),
        QStringLiteral(
            "ALTER TABLE attempts ADD COLUMN claims_differ integer CHECK (claims_differ IN (0, 1))"),
        QStringLiteral("ALTER TABLE attempts ADD COLUMN submission_sha256 text"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS tests ("
                       "sha256 text PRIMARY KEY CHECK (length(sha256) = 64), "
                       "title text NOT NULL CHECK (length(title) <= 1000), "
                       "question_count integer NOT NULL CHECK (question_count >= 0), "
                       "correct_options text NOT NULL, "
                       "added_at text NOT NULL %1)")
            .arg(now),
        QStringLiteral("CREATE TABLE IF NOT EXISTS voids ("
                       "id integer PRIMARY KEY, "
                       "attempt_id text NOT NULL REFERENCES attempts (id), "
                       "made_at text NOT NULL %1, "
                       "teacher text NOT NULL CHECK (length(teacher) <= 255), "
                       "reason text NOT NULL CHECK (length(reason) <= 1000), "
                       "void integer NOT NULL CHECK (void IN (0, 1)))")
            .arg(now),
        QStringLiteral("CREATE INDEX IF NOT EXISTS voids_attempt ON voids (attempt_id, id)"),
    };
}

// The indexes the viewer reads through: the list newest first, and the attempts of a student at a test (the
// places of retakes). Their texts are cut as the viewer cuts them when it reads them, so that a row any PC
// could once write still fits an index entry; the times that are no time have an index of their own, so
// that they can follow the others without a pass over the table. Made by every version; an existing
// journal gets them the next time the program opens it.
QStringList SqliteIndexStatements()
{
    const QString time = QStringLiteral("(substr(started_at, 1, 65), substr(id, 1, 65))");
    return {
        QStringLiteral("CREATE INDEX IF NOT EXISTS attempts_started ON attempts ") + time,
        QStringLiteral("CREATE INDEX IF NOT EXISTS attempts_no_time ON attempts ") + time
            + QStringLiteral(" WHERE started_at NOT GLOB "
                             "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]*'"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS attempts_student ON attempts "
                       "(substr(student, 1, 201), substr(\"class\", 1, 201), substr(test_sha256, 1, 65))"),
    };
}

// Adds the indexes to a journal of the current version that lacks them. They only speed up reading, so a
// file this process may not write is read without them.
void AddSqliteIndexes(QSqlDatabase &db)
{
    QSqlQuery query(db);
    for (const QString &statement : SqliteIndexStatements()) {
        if (!query.exec(statement))
            return;
    }
}

// The part of the administrator's setup file between its "journal schema begin" and "journal schema end"
// lines, cut into statements: each ends with a ";" at the end of a line outside a $$ body.
QStringList PostgresqlSchemaStatements()
{
    static const QStringList statements = [] {
        QFile file(QStringLiteral(":/testmark/postgresql-setup.sql"));
        if (!file.open(QIODevice::ReadOnly))
            return QStringList();
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        QStringList result;
        QString statement;
        bool inSchema = false;
        bool inBody = false;
        for (const QString &line : lines) {
            const QString trimmed = line.trimmed();
            if (trimmed == QLatin1String("-- journal schema begin")) {
                inSchema = true;
                continue;
            }
            if (trimmed == QLatin1String("-- journal schema end"))
                break;
            if (!inSchema
                || (!inBody && statement.isEmpty()
                    && (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--")))))
                continue;
            statement += line + QLatin1Char('\n');
            if (line.count(QLatin1String("$$")) % 2 != 0)
                inBody = !inBody;
            if (!inBody && trimmed.endsWith(QLatin1Char(';'))) {
                result << statement.trimmed();
                statement.clear();
            }
        }
        return result;
    }();
    return statements;
}

} // namespace

QStringList JournalSchemaStatements(const QString &driverName)
{
    if (driverName == QLatin1String("QPSQL"))
        return PostgresqlSchemaStatements();
    return SqliteVersion1Statements() + SqliteVersion2Statements() + SqliteIndexStatements();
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
        statements = PostgresqlSchemaStatements(); // creates or upgrades alike, and records the version
    else
        statements = (version == 0 ? SqliteVersion1Statements() : QStringList()) + SqliteVersion2Statements()
            + SqliteIndexStatements();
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
    query.addBindValue(kJournalSchemaVersion);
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
                                       .arg(kJournalSchemaVersion);
        return false;
    };
    int version = JournalSchemaVersion(db);
    if (version == kJournalSchemaVersion) {
        // The server's indexes come with the administrator's setup file.
        if (!IsPostgresql(db))
            AddSqliteIndexes(db);
        return true;
    }
    if (version < 0 || version > kJournalSchemaVersion)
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
    if (version == kJournalSchemaVersion || version < 0 || version > kJournalSchemaVersion) {
        rollback();
        return version == kJournalSchemaVersion || refuse(version);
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
