/*
 * Hashes from the device's beginning, wherever earlier reads left it, so equal bytes give equal
 * names.
 */
#include "TestFileHash.h"

#include <QCryptographicHash>
#include <QIODevice>

QString TestFileSha256(QIODevice &file)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.seek(0) || !hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}
