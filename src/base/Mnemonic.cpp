/*
 * Splits a marked caption into shown text and underlined positions, and joins such a pair again
 * with the markers Qt's painter reads.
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
        // The position is taken before the character is appended, so it is that character's own
        // index: "A&&B&C" gives "A&BC" with 3 underlined.
        if (caption.at(i) != QLatin1Char('&'))
            result.underlined.push_back(result.shown.size());
        result.shown.append(caption.at(i));
        // A character beyond 16 bits comes in two halves; keep them together.
        if (caption.at(i).isHighSurrogate() && i + 1 < caption.size() && caption.at(i + 1).isLowSurrogate())
            result.shown.append(caption.at(++i));
    }
    return result;
}

QString ToPainterText(const Caption &caption)
{
    QString text;
    text.reserve(caption.shown.size() + static_cast<qsizetype>(caption.underlined.size()));
    auto underlined = caption.underlined.begin();
    for (qsizetype i = 0; i < caption.shown.size(); ++i) {
        const QChar c = caption.shown.at(i);
        // The iterator moves on only at a match, so a repeated or out-of-order position would
        // block those after it.
        if (underlined != caption.underlined.end() && *underlined == i) {
            text += QLatin1Char('&');
            ++underlined;
        } else if (c == QLatin1Char('&')) {
            text += QLatin1Char('&');
        }
        text += c;
    }
    return text;
}

} // namespace Mnemonic
