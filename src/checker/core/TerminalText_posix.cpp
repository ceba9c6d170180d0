/*
 * Writes report text in the encoding of the terminal, or in UTF-8 when output goes to a pipe or
 * file.
 */
#include "checker/core/TerminalText.h"

#include <QStringConverter>
#include <cstring>
#include <langinfo.h>
#include <unistd.h>

namespace TerminalText {

QByteArray Encode(const QString &text, std::FILE *stream)
{
    const char *codeset = nl_langinfo(CODESET);
    // ANSI_X3.4-1968 is plain ASCII, the name glibc gives for the C locale; encoding to it would
    // lose every Russian letter.
    if (!isatty(fileno(stream)) || !codeset || !std::strcmp(codeset, "UTF-8")
        || !std::strcmp(codeset, "ANSI_X3.4-1968"))
        return text.toUtf8();
    QStringEncoder encoder(codeset);
    // An encoding that Qt does not know falls back to UTF-8.
    return encoder.isValid() ? QByteArray(encoder(text)) : text.toUtf8();
}

void Write(const QString &text, std::FILE *stream)
{
    const QByteArray bytes = Encode(text, stream);
    std::fwrite(bytes.data(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

} // namespace TerminalText
