/*
 * Makes the path absolute with backslashes, then decides by its prefix or, for a drive letter, by
 * the type Windows reports for that drive.
 */
#include "NetworkPath.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <string>
#include <windows.h>

bool IsNetworkPath(const QString &path)
{
    QString absolute = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // \\?\UNC\server\share and \\?\C:\… name the same places as \\server\share and C:\….
    if (absolute.startsWith(QLatin1String("\\\\?\\UNC\\"), Qt::CaseInsensitive))
        return true;
    if (absolute.startsWith(QLatin1String("\\\\?\\")))
        absolute = absolute.mid(4);
    if (absolute.startsWith(QLatin1String("\\\\")))
        return true;
    if (absolute.size() < 2 || absolute.at(1) != QLatin1Char(':'))
        return false;
    // GetDriveTypeW needs the root with its trailing backslash, as in "Z:\".
    const std::wstring root = absolute.left(2).toStdWString() + L"\\";
    return ::GetDriveTypeW(root.c_str()) == DRIVE_REMOTE;
}
