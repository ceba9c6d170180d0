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
