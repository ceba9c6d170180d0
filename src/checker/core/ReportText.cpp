/*
 * Turns file bytes, line numbers and screen measurements into the Russian phrases of the report.
 * Bytes are first decoded from Windows-1251, then passed through Printable, and only then quoted
 * or placed in a sentence. The functions keep no state, so they can be called in any order.
 */
#include "checker/core/ReportText.h"

#include "base/Mnemonic.h"
#include "base/Win1251.h"

#include <QStringList>

namespace ReportText {

QString Printable(QString text)
{
    // Each character is replaced by exactly one other, so lengths stay the same: a tab, 0x09,
    // becomes U+2409, and the range 0x80 to 0x9F, which has no pictures, becomes U+FFFD.
    for (QChar &c : text) {
        if (c.unicode() < 0x20)
            c = QChar(0x2400 + c.unicode());
        else if (c.unicode() == 0x7F)
            c = QChar(0x2421);
        else if (c.unicode() >= 0x80 && c.unicode() < 0xA0)
            c = QChar(0xFFFD);
    }
    return text;
}

QString Shown(std::string_view bytes)
{
    return Printable(Win1251::ToDisplay(AnsiString(bytes.data(), bytes.size())));
}

QString CaptionShown(const AnsiString &caption)
{
    return Printable(Mnemonic::Parse(Win1251::ToDisplay(caption)).shown);
}

QString Quoted(QString text)
{
    // The ellipsis counts towards the limit: 41 characters become 39 and the ellipsis, while 40
    // stay whole. The guillemets come on top.
    if (text.size() > QuotedLength)
        text = text.left(QuotedLength - 1) + QStringLiteral("…");
    return QStringLiteral("«") + text + QStringLiteral("»");
}

QString LineWord(qint64 line)
{
    return QStringLiteral("строка %1").arg(line);
}

QString Lines(const std::vector<qint64> &lines, qint64 count)
{
    QStringList numbers;
    for (qint64 line : lines)
        numbers << QString::number(line);
    QString text = (count == 1 ? QStringLiteral("строка ") : QStringLiteral("строки "))
        + numbers.join(QStringLiteral(", "));
    // `lines` may hold fewer numbers than `count`: with 3 numbers and a count of 5, the text ends
    // by naming 2 more.
    if (count > static_cast<qint64>(lines.size()))
        text += QStringLiteral(" и ещё %1").arg(count - static_cast<qint64>(lines.size()));
    return text;
}

QString Range(qint64 first, qint64 last)
{
    return first == last ? QStringLiteral("строка %1").arg(first)
                         : QStringLiteral("строки %1–%2").arg(first).arg(last);
}

QString TooWide(qint64 line, const QString &shown, const std::vector<ScreenFit> &fits)
{
    QStringList seen;
    for (const ScreenFit &fit : fits) {
        const QString size = QStringLiteral("%1×%2").arg(fit.screen.width()).arg(fit.screen.height());
        seen << (fit.whole ? QStringLiteral("все на экране %1").arg(size)
                           : QStringLiteral("%1 на экране %2").arg(fit.visible).arg(size));
    }
    // The length given is that of the whole text, even where the quote is cut.
    return QStringLiteral("%1: %2 — из %3 знаков видно %4")
        .arg(LineWord(line), Quoted(Printable(shown)))
        .arg(shown.size())
        .arg(seen.join(QStringLiteral(", ")));
}

} // namespace ReportText
