#pragma once

#include <QString>
#include <vector>

// Captions mark a keyboard mnemonic with "&": a single "&" is not shown and underlines the character after
// it, "&&" shows one "&", and an "&" at the very end shows nothing.
namespace Mnemonic {

struct Caption {
    QString shown; // the text as the user sees it
    std::vector<qsizetype> underlined; // positions in `shown`, ascending
};

Caption Parse(const QString &caption);

// `caption` as rich text: HTML-escaped, the marked characters underlined, runs of spaces and line breaks
// kept.
QString ToRichText(const Caption &caption);

} // namespace Mnemonic
