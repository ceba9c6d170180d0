#pragma once

#include <filesystem>
#include <string>

class QString;

// A path as the file functions of the base take it (RegularFile, TextModeFile): on POSIX the system's own
// bytes of the name, whatever their encoding; on Windows UTF-8, opened by its UTF-16 name, so that any name
// the file system holds can be reached, not only those of the ANSI code page.
std::string FilePathFromText(const QString &text);
// The path as text to show; on POSIX bytes that are not UTF-8 are shown as Qt decodes file names.
QString FilePathToText(const std::string &path);

// The same path for the standard library's file system functions, and a path they give (a folder's
// listing) back as the base takes paths. On POSIX both are the name's bytes; on Windows the standard
// library's own narrow text would be the ANSI code page's, which loses names outside it.
std::filesystem::path FilePathToSystem(const std::string &path);
std::string FilePathFromSystem(const std::filesystem::path &path);
