#include "ConsoleOutput.h"

#include "Codeset.h"

#include <QByteArray>
#include <QString>
#include <cstring>
#include <langinfo.h>
#include <unistd.h>

namespace {

// UTF-8, unless the output is a terminal whose locale asks for another encoding (such as KOI8-R). The C
// locale's ASCII counts as UTF-8: it names no encoding a terminal would use instead.
QByteArray ForTerminal(const QString &text, std::FILE *stream)
{
    const char *codeset = ::nl_langinfo(CODESET);
    if (!::isatty(::fileno(stream)) || !codeset || !std::strcmp(codeset, "ANSI_X3.4-1968"))
        return text.toUtf8();
    return EncodeInCodeset(text, codeset);
}

} // namespace

void WriteConsoleText(const QString &text, std::FILE *stream)
{
    const QByteArray bytes = ForTerminal(text, stream);
    std::fwrite(bytes.data(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

void AttachToStartingConsole() { }
