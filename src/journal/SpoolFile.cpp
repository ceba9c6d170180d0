#include "SpoolFile.h"

#include "JournalDatabase.h"
#include "JournalRows.h"
#include "base/OwnerOnly.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

constexpr const char *Companions[] = {"", "-wal", "-shm"};

// Whether the run of the program `run` has ended: its lock file lies beside the spool it wrote to, and
// QLockFile tells a lock whose process is gone.
bool RunGone(const QString &run, const std::set<QString> &spools)
{
    for (const QString &spool : spools) {
        if (SpoolFile::RunHeld(SpoolFile::RunLockPath(spool, run)))
            return false;
    }
    return true;
}

} // namespace

// A spool is the user's own: its folder 0700, the file and SQLite's companions 0600 (on Windows an access
// list of the user's alone), made so before SQLite creates anything (SQLite gives the companions the file's
// mode; on Windows they take the folder's list).
bool SpoolFile::MakePrivate(const QString &path, QString *reason)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder)) {
        *reason = QStringLiteral("не удаётся создать папку %1").arg(folder);
        return false;
    }
    MakeOwnerOnly(folder);
    if (!info.exists()) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            *reason = file.errorString();
            return false;
        }
    }
    for (const char *suffix : Companions) {
        const QString name = path + QLatin1String(suffix);
        if (QFileInfo::exists(name))
            MakeOwnerOnly(name);
    }
    return true;
}

SpoolFile::~SpoolFile()
{
    Close();
}

QSqlDatabase SpoolFile::Db() const
{
    return QSqlDatabase::database(m_connection, false);
}

void SpoolFile::Close()
{
    if (m_connection.isEmpty())
        return;
    CloseJournalDatabase(m_connection);
    m_connection.clear();
    m_open = false;
}

bool SpoolFile::Open(const QString &path, bool withState, bool makePrivate, QString *reason)
{
    Close();
    m_path = path;
    if (makePrivate && !SpoolFile::MakePrivate(path, reason))
        return false;
    m_connection = QStringLiteral("testmark-spool-") + UniqueName();
    JournalUri uri;
    uri.kind = JournalUri::Kind::Sqlite;
    uri.path = path;
    QSqlDatabase handle = OpenJournalDatabase(uri, m_connection, reason);
    if (!handle.isOpen() || !CreateJournalSchema(handle, reason)
        || (withState && !JournalRows::CreateSpoolState(handle, reason)))
        return false;
    // SQLite opens a file it may not write read-only without a word, and in WAL mode still gives such a
    // file its write lock (on Windows, a file another program lets nobody write): a write, undone, shows it.
    QSqlQuery probe(handle);
    if (!probe.exec(QStringLiteral("BEGIN IMMEDIATE"))
        || !probe.exec(QStringLiteral("UPDATE journal_meta SET schema_version = schema_version"))) {
        *reason = probe.lastError().text();
        probe.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    probe.exec(QStringLiteral("ROLLBACK"));
    m_open = true;
    return true;
}

namespace {

// What `read` finds in the file at `path` as it is now, through a read-only connection of its own; false
// when the file cannot be opened.
template <class Read> bool ReadAnew(const QString &path, Read read)
{
    const QString name = QStringLiteral("testmark-read-") + SpoolFile::UniqueName();
    bool found = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        found = db.open() && read(db);
    }
    QSqlDatabase::removeDatabase(name);
    return found;
}

} // namespace

bool SpoolFile::Damaged(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return false;
    if (file.read(16) != QByteArray("SQLite format 3", 16))
        return true;
    file.close();
    return ReadAnew(path, [](QSqlDatabase &db) {
        QSqlQuery check(db);
        return !check.exec(QStringLiteral("PRAGMA quick_check")) || !check.next()
            || check.value(0).toString() != QLatin1String("ok");
    });
}

bool SpoolFile::Holds(const JournalAttempt &attempt) const
{
    return ReadAnew(m_path, [&](QSqlDatabase &db) {
        QString error;
        const std::optional<JournalAttempt> read = JournalRows::Read(db, attempt.id, &error);
        return read && read->answers.size() == attempt.answers.size();
    });
}

QString SpoolFile::MoveAside(const QString &path)
{
    const QString aside = path + QStringLiteral(".damaged-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddThhmmss"));
    for (const char *suffix : Companions) {
        const QString name = path + QLatin1String(suffix);
        if (QFileInfo::exists(name) && !QFile::rename(name, aside + QLatin1String(suffix)))
            return {};
    }
    return aside;
}

QString SpoolFile::RunLockPath(const QString &spoolPath, const QString &run)
{
    return QFileInfo(spoolPath).absolutePath() + QStringLiteral("/run-") + run + QStringLiteral(".lock");
}

bool SpoolFile::RunHeld(const QString &lockPath)
{
    if (!QFileInfo::exists(lockPath))
        return false;
    QLockFile probe(lockPath);
    probe.setStaleLockTime(0);
    if (!probe.tryLock(0))
        return true;
    probe.unlock();
    return false;
}

QString SpoolFile::UniqueName()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

std::vector<SpoolFile::Sendable> SpoolFile::SendableAttempts(
    const std::set<QString> &spools, const QString &run)
{
    std::vector<Sendable> sendable;
    for (const QString &path : spools) {
        auto spool = std::make_shared<SpoolFile>();
        QString reason;
        // A spool that is absent or cannot be opened is passed over, so the others can still be
        // delivered.
        if (!QFileInfo::exists(path) || !spool->Open(path, true, false, &reason))
            continue;
        QSqlDatabase db = spool->Db();
        const auto pending = JournalRows::PendingAttempts(db, nullptr);
        if (!pending)
            continue;
        for (const JournalRows::Pending &p : *pending) {
            if (p.state == JournalRows::Pending::Held)
                continue;
            if (p.state == JournalRows::Pending::Live) {
                // A running attempt of this run is left alone, as is one whose run still holds its
                // lock. Otherwise nobody will finish it, so it is made final and joins the list.
                if (p.detail == run || !RunGone(p.detail, spools))
                    continue;
                JournalRows::SetState(db, p.id, JournalRows::Pending::Final, {}, nullptr);
            }
            sendable.emplace_back(spool, p.id);
        }
    }
    return sendable;
}
