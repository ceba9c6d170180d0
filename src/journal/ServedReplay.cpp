/*
 * Turns the server's JSON into a replay, all or nothing: one malformed block or option rejects the
 * whole answer. The outer object is checked first, then each block, whose texts arrive as
 * hexadecimal and are kept as raw bytes without converting their encoding.
 */
#include "journal/ServedReplay.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// An empty string is valid and gives empty bytes, which differs from none.
std::optional<std::string> Bytes(const QJsonValue &hex)
{
    if (!hex.isString())
        return std::nullopt;
    const QByteArray text = hex.toString().toLatin1();
    // A text that is not all hexadecimal digits in pairs is no answer of the server's.
    const auto digit
        = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    // Checked beforehand because fromHex skips characters that are not hexadecimal: "4xx1" would
    // quietly become the single byte 0x41.
    if (text.size() % 2 != 0 || !std::all_of(text.begin(), text.end(), digit))
        return std::nullopt;
    return QByteArray::fromHex(text).toStdString();
}

std::optional<ServedBlock> Block(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    ServedBlock block;
    const QJsonValue caption = object.value(QStringLiteral("caption"));
    // Only an explicit null means no caption. A missing key is undefined, not null, so it fails in
    // Bytes() and rejects the block.
    if (!caption.isNull()) {
        block.caption = Bytes(caption);
        if (!block.caption)
            return std::nullopt;
    }
    const QJsonValue options = object.value(QStringLiteral("options"));
    if (!options.isArray())
        return std::nullopt;
    for (const QJsonValue &option : options.toArray()) {
        std::optional<std::string> bytes = Bytes(option);
        if (!bytes)
            return std::nullopt;
        block.options.push_back(std::move(*bytes));
    }
    return block;
}

} // namespace

std::optional<ServedReplay> ServedReplay::FromJson(const QByteArray &json)
{
    // Text that does not parse yields an empty object, so the attempt is empty and the check below
    // rejects it.
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    ServedReplay replay;
    replay.attempt = object.value(QStringLiteral("attempt")).toString();
    const QJsonValue blocks = object.value(QStringLiteral("blocks"));
    std::optional<ServedBlock> afterEnd = Block(object.value(QStringLiteral("afterEnd")));
    if (replay.attempt.isEmpty() || !blocks.isArray() || !afterEnd)
        return std::nullopt;
    replay.afterEnd = std::move(*afterEnd);
    for (const QJsonValue &value : blocks.toArray()) {
        std::optional<ServedBlock> block = Block(value);
        if (!block)
            return std::nullopt;
        replay.blocks.push_back(std::move(*block));
    }
    const QJsonValue cutOff = object.value(QStringLiteral("cutOff"));
    // Unlike a caption, this block may be null or missing altogether; one that is present but
    // malformed still rejects the answer.
    if (!cutOff.isNull() && !cutOff.isUndefined()) {
        replay.cutOff = Block(cutOff);
        if (!replay.cutOff)
            return std::nullopt;
    }
    return replay;
}
