/*
 * Converts between bytes and text by the same three steps in both directions: UTF-8 or no name
 * first, then Windows-1251, then Qt's converter for the name. Keeping the order alike lets encoded
 * text be decoded by the same codec.
 */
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
        // The explicit length keeps any zero byte inside the text from ending it early.
        return QByteArray(bytes.c_str(), bytes.Length());
    }
    QStringEncoder encoder(codeset);
    return encoder.isValid() ? QByteArray(encoder.encode(text)) : text.toUtf8();
}
