#include "JournalStatements.h"

#include <QFile>

namespace JournalStatements {

// Version 1 in SQLite: the tables as the program first made them.
QStringList SqliteVersion1()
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
QStringList SqliteVersion2()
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

// The classes' lists and the teachers' matches of typed names to them, and the test files a teacher joined
// as versions of one test, as the server has them. Made by every version: an existing journal gets them the
// next time the program opens it.
QStringList SqliteRosters()
{
    const QString now = QStringLiteral("DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))");
    const QString year
        = QStringLiteral("school_year integer NOT NULL CHECK (school_year BETWEEN 1900 AND 9999)");
    const QString made
        = QStringLiteral("made_at text NOT NULL %1, teacher text NOT NULL CHECK (length(teacher) <= 255)")
              .arg(now);
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS rosters ("
                       "id integer PRIMARY KEY, "
                       "class_key text NOT NULL CHECK (length(class_key) <= 255), "
                       "\"class\" text NOT NULL CHECK (length(\"class\") <= 255), "
                       "%1, "
                       "students text NOT NULL CHECK (length(students) <= 100000), "
                       "%2)")
            .arg(year, made),
        QStringLiteral("CREATE INDEX IF NOT EXISTS rosters_class ON rosters (class_key, school_year, id)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS roster_matches ("
                       "id integer PRIMARY KEY, "
                       "class_key text NOT NULL CHECK (length(class_key) <= 255), "
                       "%1, "
                       "typed_student text NOT NULL CHECK (length(typed_student) <= 1000), "
                       "typed_class text NOT NULL CHECK (length(typed_class) <= 1000), "
                       "listed text NOT NULL CHECK (length(listed) <= 1000), "
                       "%2)")
            .arg(year, made),
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS roster_matches_class ON roster_matches (class_key, school_year, id)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS test_joins ("
                       "id integer PRIMARY KEY, "
                       "sha_a text NOT NULL CHECK (length(sha_a) BETWEEN 1 AND 64), "
                       "sha_b text NOT NULL CHECK (length(sha_b) BETWEEN 1 AND 64), "
                       "joined integer NOT NULL CHECK (joined IN (0, 1)), "
                       "%1)")
            .arg(made),
    };
}

// The indexes the viewer reads through: the list newest first, and the attempts of a student at a test (the
// places of retakes: all of them, those after a time, the broken-off ones). Their texts are cut as the viewer
// cuts them when it reads them, so that a row any PC could once write still fits an index entry; the times
// that are no time have an index of their own, so that they can follow the others without a pass over the
// table. Made by every version; an existing journal gets them the next time the program opens it.
QStringList SqliteIndexes()
{
    const QString time = QStringLiteral("(substr(started_at, 1, 65), substr(id, 1, 65))");
    return {
        QStringLiteral("CREATE INDEX IF NOT EXISTS attempts_started ON attempts ") + time,
        QStringLiteral("CREATE INDEX IF NOT EXISTS attempts_no_time ON attempts ") + time
            + QStringLiteral(" WHERE started_at NOT GLOB "
                             "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]*'"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS attempts_student ON attempts "
                       "(substr(student, 1, 201), substr(\"class\", 1, 201), substr(test_sha256, 1, 65))"),
        // A list's page places its rows by the attempts after each one in the viewer's order (the server's
        // time where a row came from one), and by the broken-off ones.
        QStringLiteral("CREATE INDEX IF NOT EXISTS attempts_group_time ON attempts "
                       "(substr(student, 1, 201), substr(\"class\", 1, 201), substr(test_sha256, 1, 65), "
                       "substr(COALESCE(received_at, started_at), 1, 65))"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS attempts_group_stopped ON attempts "
                       "(substr(student, 1, 201), substr(\"class\", 1, 201), substr(test_sha256, 1, 65)) "
                       "WHERE finished = 0"),
    };
}

namespace {

// An attempt's key in attempt_counts, of the row `row` (NEW or OLD): each text as typed when it is at
// most 1000 characters long, else empty with its bit in "overlong" (1 the student, 2 the class, 4 the test).
QStringList CountKey(const QString &row)
{
    QStringList key;
    for (const char *column : {"student", "\"class\"", "test_sha256"})
        key << QStringLiteral("CASE WHEN length(%1.%2) <= 1000 THEN %1.%2 ELSE '' END")
                   .arg(row, QLatin1String(column));
    key << QStringLiteral("(CASE WHEN length(%1.student) > 1000 THEN 1 ELSE 0 END) + "
                          "(CASE WHEN length(%1.\"class\") > 1000 THEN 2 ELSE 0 END) + "
                          "(CASE WHEN length(%1.test_sha256) > 1000 THEN 4 ELSE 0 END)")
               .arg(row);
    return key;
}

QString CountAdded(const QString &row)
{
    return QStringLiteral("INSERT INTO attempt_counts (student, \"class\", test_sha256, overlong, attempts, "
                          "last_started) VALUES (%1, 1, substr(%2.started_at, 1, 65)) "
                          "ON CONFLICT (student, \"class\", test_sha256, overlong) DO UPDATE SET "
                          "attempts = attempts + 1, last_started = max(last_started, excluded.last_started);")
        .arg(CountKey(row).join(QStringLiteral(", ")), row);
}

QString CountRemoved(const QString &row)
{
    const QStringList key = CountKey(row);
    const QString match
        = QStringLiteral("student = %1 AND \"class\" = %2 AND test_sha256 = %3 AND overlong = %4")
              .arg(key[0], key[1], key[2], key[3]);
    return QStringLiteral("UPDATE attempt_counts SET attempts = attempts - 1 WHERE %1; "
                          "DELETE FROM attempt_counts WHERE %1 AND attempts <= 0;")
        .arg(match);
}

} // namespace

// The attempts of each student, class and test, kept by triggers as attempts come, go or change, so that
// the viewer's first screen, its polls and its filter's choices need no pass over the journal. The last
// start of a group stays when an attempt of it is removed: it only orders the tests' list. In one
// transaction with a journal's first count of what it holds (SqliteCountsKept tells whether it is done).
QStringList SqliteCounts()
{
    const QStringList key = CountKey(QStringLiteral("attempts"));
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS attempt_counts ("
                       "student text NOT NULL, "
                       "\"class\" text NOT NULL, "
                       "test_sha256 text NOT NULL, "
                       "overlong integer NOT NULL, "
                       "attempts integer NOT NULL, "
                       "last_started text NOT NULL, "
                       "PRIMARY KEY (student, \"class\", test_sha256, overlong))"),
        QStringLiteral("DELETE FROM attempt_counts"),
        QStringLiteral("INSERT INTO attempt_counts (student, \"class\", test_sha256, overlong, attempts, "
                       "last_started) SELECT %1, COUNT(*), MAX(substr(started_at, 1, 65)) FROM attempts "
                       "GROUP BY 1, 2, 3, 4")
            .arg(key.join(QStringLiteral(", "))),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS attempts_counted AFTER INSERT ON attempts BEGIN %1 END")
            .arg(CountAdded(QStringLiteral("NEW"))),
        QStringLiteral(
            "CREATE TRIGGER IF NOT EXISTS attempts_uncounted AFTER DELETE ON attempts BEGIN %1 END")
            .arg(CountRemoved(QStringLiteral("OLD"))),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS attempts_recounted AFTER UPDATE OF student, \"class\", "
                       "test_sha256, started_at ON attempts BEGIN %1 %2 END")
            .arg(CountRemoved(QStringLiteral("OLD")), CountAdded(QStringLiteral("NEW"))),
    };
}

QString SqliteCountsKept()
{
    return QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name IN "
                          "('attempts_counted', 'attempts_uncounted', 'attempts_recounted')");
}

// The part of the administrator's setup file between its "journal schema begin" and "journal schema end"
// lines, cut into statements: each ends with a ";" at the end of a line outside a $$ body.
QStringList Postgresql()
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

} // namespace JournalStatements
