#pragma once

#include <QString>
#include <string>

// The advice on a file saved in another encoding, in the words of the tools a teacher has on this system
// (EncodingAdvice_posix.cpp: a shell's iconv and tail; EncodingAdvice_windows.cpp: Notepad and PowerShell):
// the one place of the report that names commands.
namespace EncodingAdvice {

enum class Encoding { Utf8, Utf16 };

// How to convert the file at `path` from `encoding` to Windows-1251 in place.
QString Convert(Encoding encoding, const std::string &path);
// How to drop the UTF-8 byte order mark from the start of the file at `path`, keeping the bytes after it.
QString DropByteOrderMark(const std::string &path);
// For UTF-16 without a byte order mark: which order to name when converting.
QString Utf16Order(bool littleEndian);

} // namespace EncodingAdvice
