#include "Codeset.h"

#include "Win1251.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

bool IsWindows1251(const char *codeset)
{
    const QByteArray name = QByteArray(codeset).toUpper();
    return name == "CP1251" || name == "WINDOWS-1251";
}

bool IsUtf8OrUnknown(const char *codeset)
{
    // The null test must come first, as the next one reads the name's first byte.
    return !codeset || !*codeset || QByteArray(codeset).toUpper() == "UTF-8";
}

} // namespace

QString DecodeInCodeset(const QByteArray &bytes, const char *codeset)
{
    if (IsUtf8OrUnknown(codeset))
        return QString::fromUtf8(bytes);
    if (IsWindows1251(codeset))
        return Win1251::ToDisplay(AnsiString(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    QStringDecoder decoder(codeset);
    return decoder.isValid() ? QString(decoder.decode(bytes)) : QString::fromUtf8(bytes);
}

QByteArray EncodeInCodeset(const QString &text, const char *codeset)
{
    if (IsUtf8OrUnknown(codeset))
        return text.toUtf8();
    if (IsWindows1251(codeset)) {
        const AnsiString bytes = Win1251::FromDisplay(text);
        return QByteArray(bytes.c_str(), bytes.Length());
    }
    QStringEncoder encoder(codeset);
    if (!encoder.isValid())
        return text.toUtf8();
    QByteArray bytes = encoder.encode(text);
    if (!encoder.hasError())
        return bytes;
    // For a character the code set lacks (« and » in KOI8-R) Qt's converter writes byte 0x1A (Ctrl-Z), which
    // a terminal acts on: encoded again one character at a time, with "?" for those, as everywhere else.
    bytes.clear();
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype length = text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        QStringEncoder one(codeset);
        const QByteArray encoded = one.encode(QStringView(text).mid(at, length));
        bytes += one.hasError() ? QByteArray("?") : encoded;
        at += length;
    }
    return bytes;
}
