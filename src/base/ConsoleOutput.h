#pragma once

#include <cstdio>

class QString;

// Writes text for a person to read to standard output or standard error (the checker's report, the
// journal's list). To a file or a pipe it goes as UTF-8, except on Windows in a program that has a console:
// there in the console's code page (866 in a Russian one), which the command prompt's type, more and find
// and Windows PowerShell read it in, with plain stand-ins for the quotation marks and dashes that page
// lacks; the variable TESTMARK_UTF8 (set, and not 0) keeps UTF-8 there too. To a terminal it goes as the
// terminal shows it: on POSIX in the locale's code set when that is not UTF-8 (a KOI8-R terminal); on
// Windows through the console's own Unicode output, since a Russian console shows code page 866, not the
// ANSI code page 1251.
void WriteConsoleText(const QString &text, std::FILE *stream);

// For a program about to write text for a person (--help, --version, a listing, a reason why it stopped):
// standard output and standard error that lead nowhere are led to the console of the command prompt the
// program was started from. Only a Windows GUI program needs it: Windows gives it no console and, unless
// they were redirected, no standard handles, so what it writes would be lost. Output already going to a
// file, a pipe or a device (NUL) stays there, in the joined console's code page. Started without a console
// (from Explorer or the Start menu), nothing happens and no console window is made. On POSIX a program always
// has its terminal: nothing to do.
void AttachToStartingConsole();
