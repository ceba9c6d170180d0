#include "DropFolder.h"

#include "Journal.h"
#include "JournalDatabase.h"
#include "ServerRows.h"
#include "base/SystemLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QThread>
#include <QUuid>

namespace DropFolder {

namespace {

const QString kSuffix = QStringLiteral(".attempt");
// A file larger than this is no attempt of ours (a test of 100,000 questions stays well below).
constexpr qint64 kLargest = 64 * 1024 * 1024;

bool ValidId(const QString &id)
{
    return !QUuid::fromString(id).isNull() && id.size() == 36;
}

QJsonValue Optional(const std::optional<int> &value)
{
    return value ? QJsonValue(*value) : QJsonValue();
}

std::optional<int> OptionalInt(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    return value.toInt();
}

void Log(SystemLogLevel level, const QString &message)
{
    qWarning("testmark-deliver: %s", qUtf8Printable(message));
    WriteSystemLog(level, message);
}

} // namespace

QString InstalledPath()
{
    return QStringLiteral(TESTMARK_DROP_FOLDER);
}

QByteArray Encode(const JournalAttempt &a)
{
    QJsonArray answers;
    for (const JournalAnswer &answer : a.answers)
        answers.append(QJsonArray {answer.number, answer.chosen, answer.correct, answer.right});
    const QJsonObject object {
        {QStringLiteral("id"), a.id},
        {QStringLiteral("startedAt"), a.startedAt},
        {QStringLiteral("finishedAt"), a.finishedAt},
        {QStringLiteral("student"), a.student},
        {QStringLiteral("class"), a.className},
        {QStringLiteral("questionCount"), a.questionCount},
        {QStringLiteral("correctCount"), a.correctCount},
        {QStringLiteral("percent"), Optional(a.percent)},
        {QStringLiteral("mark"), Optional(a.mark)},
        {QStringLiteral("finished"), a.finished},
        {QStringLiteral("testSha256"), a.testSha256},
        {QStringLiteral("testQuestions"), Optional(a.testQuestions)},
        {QStringLiteral("host"), a.host},
        {QStringLiteral("osUser"), a.osUser},
        {QStringLiteral("programVersion"), a.programVersion},
        {QStringLiteral("answers"), answers},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<JournalAttempt> Decode(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    JournalAttempt a;
    a.id = o.value(QStringLiteral("id")).toString();
    if (!ValidId(a.id))
        return std::nullopt;
    a.startedAt = o.value(QStringLiteral("startedAt")).toString();
    a.finishedAt = o.value(QStringLiteral("finishedAt")).toString();
    a.student = o.value(QStringLiteral("student")).toString();
    a.className = o.value(QStringLiteral("class")).toString();
    a.questionCount = o.value(QStringLiteral("questionCount")).toInt();
    a.correctCount = o.value(QStringLiteral("correctCount")).toInt();
    a.percent = OptionalInt(o.value(QStringLiteral("percent")));
    a.mark = OptionalInt(o.value(QStringLiteral("mark")));
    a.finished = o.value(QStringLiteral("finished")).toBool();
    a.testSha256 = o.value(QStringLiteral("testSha256")).toString();
    a.testQuestions = OptionalInt(o.value(QStringLiteral("testQuestions")));
    a.host = o.value(QStringLiteral("host")).toString();
    a.osUser = o.value(QStringLiteral("osUser")).toString();
    a.programVersion = o.value(QStringLiteral("programVersion")).toString();
    for (const QJsonValue &value : o.value(QStringLiteral("answers")).toArray()) {
        const QJsonArray answer = value.toArray();
        if (answer.size() != 4)
            return std::nullopt;
        a.answers.append(
            {answer.at(0).toInt(), answer.at(1).toInt(), answer.at(2).toInt(), answer.at(3).toBool()});
    }
    return a;
}

bool Put(const QString &folder, const JournalAttempt &attempt, QString *error)
{
    if (!ValidId(attempt.id)) {
        *error = QStringLiteral("bad attempt id");
        return false;
    }
    QSaveFile file(folder + QLatin1Char('/') + attempt.id + kSuffix);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    // The owner and the service's group read it, nobody else.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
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
    const QFileInfoList entries = QDir(folder).entryInfoList({QStringLiteral("*") + kSuffix},
        QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Time | QDir::Reversed);
    for (const QFileInfo &entry : entries) {
        if (ValidId(entry.completeBaseName()))
            files << entry.absoluteFilePath();
    }
    return files;
}

std::optional<JournalAttempt> Read(const QString &path, QString *error)
{
    QFile file(path);
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() > kLargest) {
        *error = QStringLiteral("not an attempt file");
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    std::optional<JournalAttempt> attempt = Decode(file.read(kLargest));
    // The name is the id: a file cannot speak for another attempt than the one it is named after.
    if (!attempt || attempt->id != info.completeBaseName()) {
        *error = QStringLiteral("not an attempt file");
        return std::nullopt;
    }
    return attempt;
}

int Deliver(const JournalUri &uri, const QString &folder, bool once)
{
    const QString connection = QStringLiteral("testmark-deliver");
    bool open = false;
    bool awayLogged = false;
    int failures = 0;
    const auto close = [&] {
        if (QSqlDatabase::contains(connection)) {
            {
                QSqlDatabase db = QSqlDatabase::database(connection, false);
                db.close();
            }
            QSqlDatabase::removeDatabase(connection);
        }
        open = false;
    };
    for (;;) {
        const QStringList waiting = Waiting(folder);
        bool away = false;
        if (!waiting.isEmpty()) {
            QString reason;
            if (!open) {
                QSqlDatabase db = OpenJournalDatabase(uri, connection, &reason);
                open = db.isOpen() && PrepareJournalSession(db, &reason) && CreateJournalSchema(db, &reason);
                if (!open)
                    close();
            }
            away = !open;
            for (const QString &path : waiting) {
                if (away)
                    break;
                QString error;
                const std::optional<JournalAttempt> attempt = Read(path, &error);
                if (!attempt) {
                    QFile::rename(path, path.chopped(kSuffix.size()) + QStringLiteral(".held"));
                    Log(SystemLogLevel::Error, QStringLiteral("%1 set aside: %2").arg(path, error));
                    continue;
                }
                QSqlDatabase db = QSqlDatabase::database(connection, false);
                switch (ServerRows::Submit(db, *attempt, &error)) {
                case ServerRows::Submitted::Inserted:
                case ServerRows::Submitted::AlreadyThere:
                    QFile::remove(path);
                    break;
                case ServerRows::Submitted::Conflict:
                case ServerRows::Submitted::Refused:
                    QFile::rename(path, path.chopped(kSuffix.size()) + QStringLiteral(".held"));
                    Log(SystemLogLevel::Error,
                        QStringLiteral("the journal server did not take attempt %1 (%2): %3; kept as %4.held")
                            .arg(attempt->id, attempt->host,
                                error.isEmpty() ? QStringLiteral("another attempt with this id is there")
                                                : error,
                                path.chopped(kSuffix.size())));
                    break;
                case ServerRows::Submitted::Failed:
                    reason = error;
                    away = true;
                    close();
                    break;
                }
            }
            if (away && !awayLogged) {
                awayLogged = true;
                Log(SystemLogLevel::Warning,
                    QStringLiteral("journal server %1 not reached: %2; %3 attempt(s) wait in %4; retrying")
                        .arg(uri.Display(), reason)
                        .arg(waiting.size())
                        .arg(folder));
            }
            if (!away)
                awayLogged = false;
        }
        failures = away ? failures + 1 : 0;
        if (once) {
            close();
            return Waiting(folder).isEmpty() ? 0 : 1;
        }
        // A new file is noticed within a second; a server that is away is asked again after the journal's
        // growing pause.
        QThread::msleep(
            failures > 0 ? static_cast<unsigned long>(Journal::RetryDelay(failures).count()) : 1000);
    }
}

} // namespace DropFolder
