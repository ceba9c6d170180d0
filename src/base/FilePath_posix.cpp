/*
 * Converts file names between Qt text and bytes through QFile's name encoding, while standard
 * library paths take and return the bytes unchanged.
 */
#include "FilePath.h"

#include <QByteArray>
#include <QFile>
#include <QString>

std::string FilePathFromText(const QString &text)
{
    return QFile::encodeName(text).toStdString();
}

QString FilePathToText(const std::string &path)
{
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

std::filesystem::path FilePathToSystem(const std::string &path)
{
    return std::filesystem::path(path);
}

std::string FilePathFromSystem(const std::filesystem::path &path)
{
    return path.native();
}
