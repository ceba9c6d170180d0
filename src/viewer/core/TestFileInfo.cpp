/*
 * Names a test for display, falling back from its heading to its path.
 */
#include "viewer/core/TestFileInfo.h"

#include <QDir>
#include <QFileInfo>

QString TestFileInfo::Name() const
{
    if (!title.isEmpty())
        return title;
    const QFileInfo file(path);
    // Empty for a file in the root folder; the file name then stands alone.
    const QString folder = file.absoluteDir().dirName();
    return folder.isEmpty() ? file.fileName() : QStringLiteral("%1, папка %2").arg(file.fileName(), folder);
}
