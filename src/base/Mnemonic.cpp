/*
 * Splits a caption into its shown text and underline positions, and builds rich text from the two.
 * ToRichText walks the positions once, copying the text between them, so it relies on the
 * ascending order in which Parse adds them.
 */
#include "base/Mnemonic.h"

namespace Mnemonic {

Caption Parse(const QString &caption)
{
    Caption result;
    result.shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&')) {
            result.shown.append(caption.at(i));
            continue;
        }
        ++i;
        if (i == caption.size())
            break;
        // Taken before the append, so it is the index the character is about to get: "A&&B&C"
        // shows "A&BC" and underlines 3.
        if (caption.at(i) != QLatin1Char('&'))
            result.underlined.push_back(result.shown.size());
        result.shown.append(caption.at(i));
        // A character beyond 16 bits comes in two halves; keep them together.
        if (caption.at(i).isHighSurrogate() && i + 1 < caption.size() && caption.at(i + 1).isLowSurrogate())
            result.shown.append(caption.at(++i));
    }
    return result;
}

QString ToRichText(const Caption &caption)
{
    QString html = QStringLiteral("<span style=\"white-space: pre\">");
    qsizetype from = 0;
    for (qsizetype position : caption.underlined) {
        const qsizetype length = caption.shown.at(position).isHighSurrogate() ? 2 : 1;
        // Escaped stretch by stretch, since the positions count unescaped characters.
        html += caption.shown.mid(from, position - from).toHtmlEscaped();
        html += QStringLiteral("<u>") + caption.shown.mid(position, length).toHtmlEscaped()
            + QStringLiteral("</u>");
        from = position + length;
    }
    html += caption.shown.mid(from).toHtmlEscaped();
    html += QStringLiteral("</span>");
    return html;
}

} // namespace Mnemonic
