#pragma once

#include <QByteArray>
#include <QString>
#include <cstdio>

// The report's text as the teacher's terminal shows it.
namespace TerminalText {

// UTF-8, unless `stream` is a terminal whose locale asks for another encoding (such as KOI8-R).
QByteArray Encode(const QString &text, std::FILE *stream);
void Write(const QString &text, std::FILE *stream);

} // namespace TerminalText
