/*
 * Converts into a 256-character buffer; longer input fails and gives an empty string.
 */
#include "Win1251Reference.h"

#include <windows.h>

QString SystemWindows1251(QByteArrayView bytes)
{
    wchar_t wide[256];
    const int length
        = ::MultiByteToWideChar(1251, 0, bytes.data(), static_cast<int>(bytes.size()), wide, 256);
    return QString::fromWCharArray(wide, length);
}
