#pragma once

#include <QString>

// Texts of the journal as the viewer shows or writes them. Anyone at a class PC may have typed them, so a
// direction mark that would turn a name around on screen, or a control character that would act on a
// terminal, is taken out; the journal keeps the text as typed.
namespace ShownText {

// Without invisible format characters (direction marks and overrides, zero-width spaces): for the list,
// the dialogs, the printout and the CSV file.
QString Plain(const QString &text);
// Plain, and on one line for a tab-separated output: every control character (C0, DEL and C1) taken out,
// a tab or line break becoming a space so that the words stay apart.
QString OneLine(const QString &text);

} // namespace ShownText
