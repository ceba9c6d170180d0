/*
 * Asks Qt for the converter by name; without one, returns empty.
 */
#include "Win1251Reference.h"

#include <QStringDecoder>

QString SystemWindows1251(QByteArrayView bytes)
{
    QStringDecoder system("windows-1251");
    return system.isValid() ? QString(system.decode(bytes)) : QString();
}
