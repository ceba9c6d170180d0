#include "base/Win1251.h"

#include <QString>

namespace Win1251 {

QString ToDisplay(const AnsiString &text)
{
    QString shown;
    shown.reserve(text.Length());
    for (unsigned char byte : text.View())
        shown.append(QChar(ToUnicode(byte)));
    return shown;
}

AnsiString FromDisplay(const QString &text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        // A character beyond 16 bits, in its two halves, is one character that has no byte here.
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            bytes.push_back('?');
            ++i;
            continue;
        }
        const int byte = unit.isSurrogate() ? -1 : FromUnicode(unit.unicode());
        bytes.push_back(byte < 0 ? '?' : static_cast<char>(byte));
    }
    return AnsiString(std::move(bytes));
}

} // namespace Win1251
