#pragma once

#include <QString>
#include <string>

// The advice on a file saved in another encoding, in the words of this platform's own tools: the one place of
// the report that names commands.
namespace EncodingAdvice {

// How to convert the file at `path` from `encoding` ("UTF-8", "UTF-16") to Windows-1251 in place.
QString Convert(const QString &encoding, const std::string &path);
// How to drop the UTF-8 byte order mark from the start of the file at `path`.
QString DropByteOrderMark(const std::string &path);
// For UTF-16 without a byte order mark: which order to name when converting.
QString Utf16Order(bool littleEndian);

} // namespace EncodingAdvice
