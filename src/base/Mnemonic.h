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

// `caption` as Qt's painter marks mnemonics (Qt::TextShowMnemonic): each underlined character after a
// single "&", every other "&" doubled.
QString ToPainterText(const Caption &caption);

} // namespace Mnemonic
