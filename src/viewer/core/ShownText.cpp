/*
 * Filters text by Unicode category, character by character, returning a changed copy and leaving
 * the argument alone.
 */
#include "viewer/core/ShownText.h"

namespace ShownText {

QString Plain(const QString &text)
{
    QString shown = text;
    shown.removeIf([](QChar c) { return c.category() == QChar::Other_Format; });
    return shown;
}

QString OneLine(const QString &text)
{
    QString line;
    line.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Format)
            continue;
        if (c.category() == QChar::Other_Control) {
            // Each character is replaced on its own, so a CR LF pair becomes two spaces.
            if (c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85))
                line += QLatin1Char(' ');
            continue;
        }
        line += c;
    }
    return line;
}

} // namespace ShownText
