/*
 * Turns a test file into data the school's server can replay, and runs the server's statements for
 * publishing, lessons, rooms and live progress. Read needs no database; its Replay is what Publish
 * sends. The database calls share one path: Run prepares, binds and executes, and on failure
 * leaves a one-line reason in *error, while the caller turns the rows into plain structs. An empty
 * optional thus means failure, whereas an empty list or a zero is an answer.
 */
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

// Hexadecimal keeps the raw bytes intact in JSON whatever their encoding: the bytes C0 41 become
// "c041".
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
    // A null caption differs from an empty one: a caption with no text after a question line is
    // sent as "", not null.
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
    // Values are bound by position, so their order must be that of the question marks in sql.
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (query.exec())
        return true;
    if (error) {
        // The driver's own text serves when the server sent none, as when the connection is lost.
        // The prefix "ERROR:  " is 8 characters with its two spaces, so "ERROR:  no such test"
        // followed by a context line becomes "no such test".
        const QSqlError failure = query.lastError();
        *error = failure.databaseText().isEmpty() ? failure.text() : failure.databaseText();
        if (error->startsWith(QStringLiteral("ERROR:  ")))
            error->remove(0, 8);
        // The server's words are the first line; the function's context and the SQLSTATE are its own.
        *error = error->section(QLatin1Char('\n'), 0, 0);
    }
    return false;
}

// No text becomes a typed NULL, so that the server can tell "not given" from an empty string.
QVariant Text(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant(QMetaType::fromType<QString>());
}

} // namespace

// The path is read three ways: TestCatalog gives the name and hash, QFile the bytes to store, and
// TextModeFile the text that the recorder plays through. The hash check at the end ties the stored
// bytes to the catalog's reading.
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
              // The block's own lines are added before the test, so a block with a question line
              // already has the file's caption. With blocks of 0, 2 and 0 question lines the sums
              // are 0, 2 and 2: the first caption is null, the other two are kept.
              linesSoFar += block.questionLines;
              replay.blocks.append(BlockJson(block, linesSoFar > 0));
          });
    replay.questionLines = ending.questionLines;
    // Left alone, cutOff stays an empty object, which Publish sends as NULL.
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
    // The JSON goes as text and is cast to jsonb by the server. An empty title is replaced by the
    // heading, cut to 1000 characters; a title the teacher gave is sent whole, so its length is
    // for the server to judge.
    if (!Run(query, QStringLiteral("SELECT * FROM publish_test(?, ?, ?, ?::jsonb, ?::jsonb, ?::jsonb)"),
            {replay.bytes, title.isEmpty() ? replay.heading.left(1000) : title, replay.questionLines,
                Json(replay.blocks),
                replay.cutOff.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                        : QVariant(Json(replay.cutOff)),
                Json(replay.afterEnd)},
            error)
        || !query.next())
        return std::nullopt;
    // Columns are taken by position, so publish_test must return number, title and the "published
    // before" flag in this order.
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
        // The column order is a contract with ServedCommand, which prints a matching header and
        // splits the line at its tabs.
        QStringList fields;
        for (int i = 0; i < 5; ++i)
            fields << query.value(i).toString();
        lines << fields.join(QLatin1Char('\t'));
    }
    return lines;
}

std::optional<std::vector<PublishedTest>> Tests(QSqlDatabase &db, QString *error)
{
    QSqlQuery query(db);
    if (!Run(query, QStringLiteral("SELECT id, title FROM published_tests ORDER BY id"), {}, error))
        return std::nullopt;
    std::vector<PublishedTest> tests;
    while (query.next())
        tests.push_back({query.value(0).toLongLong(), query.value(1).toString()});
    return tests;
}

std::optional<QStringList> Rooms(QSqlDatabase &db, QString *error)
{
    QSqlQuery query(db);
    if (!Run(query, QStringLiteral("SELECT name FROM rooms ORDER BY name"), {}, error))
        return std::nullopt;
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}

namespace {

// Keeps NULL apart from 0, since a percent of 0 is a real result.
std::optional<int> Number(const QVariant &value)
{
    return value.isNull() ? std::nullopt : std::optional<int>(value.toInt());
}

} // namespace

// A lesson past its end is left out even if nobody closed it. The left join keeps lessons without
// a room, and NULLS FIRST puts these whole-school ones at the top.
std::optional<std::vector<Lesson>> OpenLessons(QSqlDatabase &db, QString *error)
{
    QSqlQuery query(db);
    // The end as seconds since the epoch: the same instant whatever the server's and the driver's zones.
    if (!Run(query,
            QStringLiteral("SELECT l.id, t.title, coalesce(l.\"class\", ''), r.name, "
                           "extract(epoch FROM l.ends_at)::bigint FROM lessons l "
                           "JOIN published_tests t ON t.id = l.test_id LEFT JOIN rooms r ON r.id = l.room_id "
                           "WHERE l.closed_at IS NULL AND (l.ends_at IS NULL OR l.ends_at > now()) "
                           "ORDER BY r.name NULLS FIRST, l.id"),
            {}, error))
        return std::nullopt;
    std::vector<Lesson> lessons;
    while (query.next())
        lessons.push_back({query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
            query.value(3).isNull() ? std::nullopt : std::optional<QString>(query.value(3).toString()),
            query.value(4).isNull() ? QDateTime()
                                    : QDateTime::fromSecsSinceEpoch(query.value(4).toLongLong())});
    return lessons;
}

std::optional<std::vector<LiveAttempt>> Live(QSqlDatabase &db, QString *error)
{
    QSqlQuery query(db);
    // Must be set before the statement runs. The loop below reads the rows once, in order, so
    // going back is not needed.
    query.setForwardOnly(true);
    if (!Run(query,
            QStringLiteral(
                "SELECT lesson, coalesce(pc, ''), student, \"class\", answered, questions, finished, "
                "percent, mark FROM served_live WHERE lesson_open ORDER BY lesson, started_at, pc"),
            {}, error))
        return std::nullopt;
    std::vector<LiveAttempt> attempts;
    while (query.next())
        attempts.push_back({query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
            query.value(3).toString(), query.value(4).toInt(), query.value(5).toInt(),
            query.value(6).toBool(), Number(query.value(7)), Number(query.value(8))});
    return attempts;
}

// The test goes as the text given, number or title, and open_lesson works out which it is. A
// missing class, room or duration is bound as NULL.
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
