#pragma once

#include <cstdio>

class QString;

// Writes text for a person to read to standard output or standard error (the checker's report, the
// journal's list). To a file or a pipe it goes as UTF-8. To a terminal it goes as the terminal shows it: on
// POSIX in the locale's code set when that is not UTF-8 (a KOI8-R terminal); on Windows through the
// console's own Unicode output, since a Russian console shows code page 866, not the ANSI code page 1251.
void WriteConsoleText(const QString &text, std::FILE *stream);
