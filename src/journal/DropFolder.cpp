#include "DropFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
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

} // namespace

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

QString SetAside(const QString &file)
{
    const QString held = file.chopped(kSuffix.size()) + QStringLiteral(".held");
    return QFile::rename(file, held) ? held : QString();
}

} // namespace DropFolder
