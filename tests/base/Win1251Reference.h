#pragma once

#include <QByteArrayView>
#include <QString>

// The system's own reading of Windows-1251 bytes, for comparing the program's codec with: Qt's ICU
// converter on POSIX, code page 1251 of Windows itself on Windows. Empty when the system has none.
QString SystemWindows1251(QByteArrayView bytes);
