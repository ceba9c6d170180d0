#pragma once

#include "base/AnsiString.h"

#include <QSize>
#include <QString>
#include <string_view>
#include <vector>

// The words of the report's places: file texts made safe for a terminal, line numbers, quotes.
namespace ReportText {

// Texts quoted in a warning are cut to this many characters.
inline constexpr qsizetype QuotedLength = 40;

// Control characters would act on the terminal; they are shown as their pictures instead.
QString Printable(QString text);
// Windows-1251 bytes of the file as the report shows them.
QString Shown(std::string_view bytes);
// The question text as the radio group's caption shows it: a single "&" hidden, "&&" as one "&".
QString CaptionShown(const AnsiString &caption);
// «text», cut to QuotedLength characters.
QString Quoted(QString text);

QString LineWord(qint64 line);
// The first lines of many, then how many more there are.
QString Lines(const std::vector<qint64> &lines, qint64 count);
QString Range(qint64 first, qint64 last);

// How much of a text one screen shows: all of it, or `visible` characters from its start.
struct ScreenFit {
    QSize screen;
    bool whole = false;
    qsizetype visible = 0;
};
// The place of a text too wide for the test window: the line, the text and what each screen shows of it.
QString TooWide(qint64 line, const QString &shown, const std::vector<ScreenFit> &fits);

} // namespace ReportText
