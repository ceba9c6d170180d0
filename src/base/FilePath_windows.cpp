/*
 * Paths inside the program are UTF-8 strings; they reach the system's wide form and return through
 * QString, so the ANSI code page plays no part.
 */
#include "FilePath.h"

#include <QString>

std::string FilePathFromText(const QString &text)
{
    return text.toStdString(); // UTF-8
}

QString FilePathToText(const std::string &path)
{
    return QString::fromStdString(path);
}

std::filesystem::path FilePathToSystem(const std::string &path)
{
    return std::filesystem::path(QString::fromStdString(path).toStdWString());
}

std::string FilePathFromSystem(const std::filesystem::path &path)
{
    return QString::fromStdWString(path.native()).toStdString();
}
