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
