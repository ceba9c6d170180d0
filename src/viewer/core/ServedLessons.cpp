#include "viewer/core/ServedLessons.h"

#include "base/FilePath.h"
#include "base/TextModeFile.h"
#include "reader/QuestionRecorder.h"
#include "viewer/core/TestCatalog.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>

namespace ServedLessons {

namespace {

QString Hex(const AnsiString &text)
{
    return QString::fromLatin1(QByteArray::fromStdString(text.Bytes()).toHex());
}

// `shownBefore`: whether a question line came before this block's end, so that the caption is the file's.
QJsonObject BlockJson(const QuestionRecorder::Block &block, bool shownBefore)
{
    QJsonArray options;
    for (const AnsiString &option : block.options)
        options.append(Hex(option));
    return {{"caption", shownBefore ? QJsonValue(Hex(block.caption)) : QJsonValue()}, {"options", options},
        {"questionLines", block.questionLines}, {"correct", block.correct}};
}

QString Json(const QJsonValue &value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
}

// The statement with its values bound, run; false with the server's reason.
bool Run(QSqlQuery &query, const QString &sql, const QVariantList &values, QString *error)
{
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (query.exec())
        return true;
    if (error) {
        const QSqlError failure = query.lastError();
        *error = failure.databaseText().isEmpty() ? failure.text() : failure.databaseText();
        if (error->startsWith(QStringLiteral("ERROR:  ")))
            error->remove(0, 8);
    }
    return false;
}

QVariant Text(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant(QMetaType::fromType<QString>());
}

} // namespace

std::optional<Replay> Read(const std::string &path, QString *error)
{
    QFile file(FilePathToText(path));
    const std::optional<TestFileInfo> info = TestCatalog::Read(path);
    auto test = std::make_unique<TextModeFile>();
    if (!info || !file.open(QIODevice::ReadOnly) || test->Open(path) != 0) {
        if (error)
            *error = QStringLiteral("не удалось прочитать файл теста «%1»").arg(FilePathToText(path));
        return std::nullopt;
    }
    Replay replay;
    replay.bytes = file.readAll();
    if (replay.bytes.isNull())
        replay.bytes = QByteArray(""); // an empty file is a test too, and no NULL to the server
    replay.heading = info->Name();
    int linesSoFar = 0;
    const QuestionRecorder::Ending ending
        = QuestionRecorder::Read(std::move(test), [&](const QuestionRecorder::Block &block) {
              linesSoFar += block.questionLines;
              replay.blocks.append(BlockJson(block, linesSoFar > 0));
          });
    replay.questionLines = ending.questionLines;
    if (ending.cutOff)
        replay.cutOff = BlockJson(*ending.cutOff, ending.questionLines > 0);
    replay.afterEnd = BlockJson(ending.afterEnd, ending.questionLines > 0);
    // The file must not have changed between the reads.
    if (QString::fromLatin1(QCryptographicHash::hash(replay.bytes, QCryptographicHash::Sha256).toHex())
        != info->sha256) {
        if (error)
            *error = QStringLiteral("файл теста «%1» изменился во время чтения").arg(FilePathToText(path));
        return std::nullopt;
    }
    return replay;
}

std::optional<Published> Publish(QSqlDatabase &db, const Replay &replay, const QString &title, QString *error)
{
    QSqlQuery query(db);
    if (!Run(query, QStringLiteral("SELECT * FROM publish_test(?, ?, ?, ?::jsonb, ?::jsonb, ?::jsonb)"),
            {replay.bytes, title.isEmpty() ? replay.heading.left(1000) : title, replay.questionLines,
                Json(replay.blocks),
                replay.cutOff.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                        : QVariant(Json(replay.cutOff)),
                Json(replay.afterEnd)},
            error)
        || !query.next())
        return std::nullopt;
    return Published {query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toBool()};
}

std::optional<QStringList> List(QSqlDatabase &db, QString *error)
{
    QSqlQuery query(db);
    if (!Run(query,
            QStringLiteral(
                "SELECT id, title, question_lines, published_at, sha256 FROM published_tests ORDER BY id"),
            {}, error))
        return std::nullopt;
    QStringList lines;
    while (query.next()) {
        QStringList fields;
        for (int i = 0; i < 5; ++i)
            fields << query.value(i).toString();
        lines << fields.join(QLatin1Char('\t'));
    }
    return lines;
}

std::optional<qint64> Open(QSqlDatabase &db, const QString &test, const std::optional<QString> &className,
    const std::optional<QString> &room, std::optional<int> minutes, QString *error)
{
    QSqlQuery query(db);
    if (!Run(query, QStringLiteral("SELECT open_lesson(?, ?, ?, ?)"),
            {test, Text(className), Text(room),
                minutes ? QVariant(*minutes) : QVariant(QMetaType::fromType<int>())},
            error)
        || !query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

std::optional<int> Close(QSqlDatabase &db, const std::optional<QString> &room, QString *error)
{
    QSqlQuery query(db);
    if (!Run(query, QStringLiteral("SELECT close_lesson(?)"), {Text(room)}, error) || !query.next())
        return std::nullopt;
    return query.value(0).toInt();
}

bool SetRoom(QSqlDatabase &db, const QString &name, const QStringList &addresses, QString *error)
{
    QSqlQuery query(db);
    // The ranges go as one text the server parses, so that a wrong one is its refusal, in its words.
    return Run(query, QStringLiteral("SELECT set_room(?, string_to_array(?, ',')::cidr[])"),
        {name, addresses.join(QLatin1Char(','))}, error);
}

} // namespace ServedLessons
