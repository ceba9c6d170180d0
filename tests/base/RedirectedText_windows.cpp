#include "RedirectedText.h"

#include <windows.h>

QByteArray RedirectedText(const QString &text, bool utf8Asked)
{
    if (utf8Asked)
        return text.toUtf8();
    QString plain = text;
    plain.replace(QChar(0x00AB), QLatin1Char('"')).replace(QChar(0x00BB), QLatin1Char('"'));
    plain.replace(QChar(0x2014), QLatin1Char('-'));
    const std::wstring wide = plain.toStdWString();
    const UINT page = ::GetOEMCP();
    const int size = ::WideCharToMultiByte(
        page, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    QByteArray bytes(size, '\0');
    ::WideCharToMultiByte(
        page, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}
