#pragma once

#include "JournalAttempt.h"

#include <QString>
#include <QStringList>

#include <optional>

// The machine's drop folder: attempts that ended and that a user's program could not deliver before it ended,
// one file each, left for the delivery service (testmark-deliver) as mail is left in a mail queue. The
// package makes it owned by the service's account and group, with the setgid and sticky bits and no read
// right for others (mode 3733): every user may leave a file there, which takes the folder's group; a file is
// written 0640, so that only its owner and the service read it, and the sticky bit keeps users from removing
// or replacing each other's files.
// Where the package puts it: JournalPlaces::dropFolder (Linux only).
namespace DropFolder {

// Leaves the attempt as <id>.attempt, whole or not at all. False with the reason in *error.
bool Put(const QString &folder, const JournalAttempt &attempt, QString *error);

// The attempts waiting in the folder, oldest first (their files' paths).
QStringList Waiting(const QString &folder);
// One attempt file; none when it is not one, or when it cannot be read now (*later then true): its owner
// holds a lease on it, or the system is short of something. The open never waits, so that a user's lease
// on their own file cannot hold the reader up.
std::optional<JournalAttempt> Read(const QString &file, QString *error, bool *later = nullptr);
// Renames an attempt file that the server will not take (or that is none) to <id>.held for the
// administrator, out of the way of the next pass, or to <id>.<n>.held when that name is taken; its new
// name, empty when it could not be renamed.
QString SetAside(const QString &file);

QByteArray Encode(const JournalAttempt &attempt);
std::optional<JournalAttempt> Decode(const QByteArray &bytes);

} // namespace DropFolder
