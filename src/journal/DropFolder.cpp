/*
 * Keeps attempts as JSON files, one per attempt, and reads them back. Put writes a file, Waiting
 * lists the paths, Read turns a path into an attempt through Decode, and SetAside renames a file
 * so that Waiting no longer matches it. The id ties these steps together: it is the file's name,
 * and Read compares it with the id inside. No state is kept between calls, so the folder itself is
 * the queue.
 */
#include "DropFolder.h"

#include "AttemptFields.h"
#include "base/FilePath.h"
#include "base/RegularFile.h"
#include "base/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QUuid>

namespace DropFolder {

namespace {

const QString Suffix = QStringLiteral(".attempt");
// A file larger than this is no attempt of ours (a test of 100,000 questions stays well below).
constexpr qint64 Largest = 64 * 1024 * 1024;

bool ValidId(const QString &id)
{
    // QUuid also parses the braced form of 38 characters; the length test admits only the plain
    // one of 36, which is fit to be a file name.
    return !QUuid::fromString(id).isNull() && id.size() == 36;
}

} // namespace

QByteArray Encode(const JournalAttempt &a)
{
    return QJsonDocument(AttemptFields::ToJson(a)).toJson(QJsonDocument::Compact);
}

std::optional<JournalAttempt> Decode(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    std::optional<JournalAttempt> attempt = AttemptFields::FromJson(document.object());
    if (!attempt || !ValidId(attempt->id))
        return std::nullopt;
    return attempt;
}

bool Put(const QString &folder, const JournalAttempt &attempt, QString *error)
{
    if (!ValidId(attempt.id)) {
        *error = QStringLiteral("bad attempt id");
        return false;
    }
    QSaveFile file(folder + QLatin1Char('/') + attempt.id + Suffix);
    // Without the fallback, open fails where no temporary file can be made, rather than writing
    // under the final name, where a reader could meet half a file.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    // The owner and the service's group read it, nobody else.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    // The result needs no test here: QSaveFile remembers a write error, and commit then fails.
    file.write(Encode(attempt));
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

QStringList Waiting(const QString &folder)
{
    QStringList files;
    const QFileInfoList entries = QDir(folder).entryInfoList({QStringLiteral("*") + Suffix},
        QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Time | QDir::Reversed);
    for (const QFileInfo &entry : entries) {
        // Only the last extension is cut, so "<id>.1.attempt" yields "<id>.1" and is passed over.
        if (ValidId(entry.completeBaseName()))
            files << entry.absoluteFilePath();
    }
    return files;
}

std::optional<JournalAttempt> Read(const QString &path, QString *error, bool *later)
{
    if (later)
        *later = false;
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() > Largest) {
        *error = QStringLiteral("not an attempt file");
        return std::nullopt;
    }
    RegularFile file;
    if (const int failure = file.Open(FilePathFromText(path)); failure != 0) {
        *error = SystemErrorText(failure);
        const FileFailure kind = FailureKind(failure);
        // These failures can pass with time, so the caller keeps the file; after other ones it
        // sets the file aside.
        if (later)
            *later = kind == FileFailure::TryAgain || kind == FileFailure::Busy
                || kind == FileFailure::TooManyInProgram || kind == FileFailure::TooManyInSystem
                || kind == FileFailure::NoMemory;
        return std::nullopt;
    }
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        int failure = 0;
        const std::ptrdiff_t got = file.Read(buffer, sizeof buffer, failure);
        if (got < 0) {
            *error = SystemErrorText(failure);
            if (later)
                *later = true;
            return std::nullopt;
        }
        // The file may have grown since the size test. 1024 full reads of 65536 bytes reach
        // Largest exactly; one byte more ends the loop.
        if (got == 0 || bytes.size() + got > Largest)
            break;
        bytes.append(buffer, got);
    }
    std::optional<JournalAttempt> attempt = Decode(bytes);
    // The name is the id: a file cannot speak for another attempt than the one it is named after.
    if (!attempt || attempt->id != info.completeBaseName()) {
        *error = QStringLiteral("not an attempt file");
        return std::nullopt;
    }
    return attempt;
}

QString SetAside(const QString &file)
{
    // A name already taken (an earlier file of the same id, or one a user left) must not keep the file
    // where the next pass sends it again.
    constexpr int Names = 100;
    // The path must end in Suffix. From "<id>.attempt" the names tried are "<id>.held",
    // "<id>.1.held" and so on up to "<id>.99.held".
    const QString stem = file.chopped(Suffix.size());
    for (int n = 0; n < Names; ++n) {
        const QString held
            = stem + (n == 0 ? QString() : QLatin1Char('.') + QString::number(n)) + QStringLiteral(".held");
        // QFile::rename does not overwrite, so a taken name fails and the next number is tried.
        if (QFile::rename(file, held))
            return held;
        // When the file itself is gone, no other name can help.
        if (!QFileInfo::exists(file))
            break;
    }
    return QString();
}

} // namespace DropFolder
