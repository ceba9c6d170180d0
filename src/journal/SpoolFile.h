#pragma once

#include "JournalAttempt.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <set>
#include <utility>
#include <vector>

// One spool file (the SQLite file of the journal's rows) opened on the thread that uses it, under a
// connection name of its own; closed when it goes. Also what the journal does to the files of a spool.
class SpoolFile {
public:
    SpoolFile() = default;
    ~SpoolFile();
    SpoolFile(const SpoolFile &) = delete;
    SpoolFile &operator=(const SpoolFile &) = delete;

    // Opens (creating) the file with the journal's tables, and with the table of the spool's states when
    // withState, and checks that it can be written now, not at the first attempt. makePrivate: the file,
    // SQLite's companions and their folder are made the user's alone first. False with the reason.
    bool Open(const QString &path, bool withState, bool makePrivate, QString *reason);
    void Close();
    bool IsOpen() const { return m_open; }
    const QString &Path() const { return m_path; }
    QSqlDatabase Db() const;
    // Whether the file now at the spool's path holds the attempt with all its answers, read anew: a file
    // that another program replaced, removed or emptied while the connection had it open does not, though
    // every write through the connection succeeded.
    bool Holds(const JournalAttempt &attempt) const;

    // A file that is there, has bytes and is no SQLite database (or one SQLite finds damaged).
    static bool Damaged(const QString &path);
    // Moves a damaged spool and its companions aside for the administrator; the new name, empty when
    // it could not be moved.
    static QString MoveAside(const QString &path);
    // The lock file by which the run of the program `run` shows that it still owns the running attempts
    // it wrote to the spool `spoolPath`.
    static QString RunLockPath(const QString &spoolPath, const QString &run);
    // Whether a run still holds this lock file: false when there is none, or when its process is gone
    // (QLockFile tells, and removes it).
    static bool RunHeld(const QString &lockPath);
    // A fresh id for a run, an attempt file or a connection.
    static QString UniqueName();
    // Makes the spool at `path` the user's own before SQLite creates anything: its folder 0700, the file and
    // SQLite's companions 0600 (on Windows an access list of the user's alone). False, with a Russian reason,
    // when the folder or the file cannot be made.
    static bool MakePrivate(const QString &path, QString *reason);

    // An attempt that may be sent now, in its spool opened on this thread.
    using Sendable = std::pair<std::shared_ptr<SpoolFile>, QString>;
    // What the spools hold that may be sent by the run `run`: every attempt that ended, and every attempt
    // still running whose run is gone (its program ended without ending it), which is made final here. Not
    // the attempts held for the administrator, nor those another run still records.
    static std::vector<Sendable> SendableAttempts(const std::set<QString> &spools, const QString &run);

private:
    QString m_path;
    QString m_connection;
    bool m_open = false;
};
