#pragma once

#include <QStringList>
#include <string>

// main's arguments after the program's name, as text. Only this turns the bytes of a command line into text:
// on POSIX main's argv in the locale's encoding; on Windows the command line's UTF-16 text, since argv holds
// it in the ANSI code page, which loses every character outside it (a Cyrillic path on a non-Russian Windows,
// a Chinese one on a Russian Windows).
QStringList ProgramArguments(int argc, char **argv);

// The path that the argument at `at` (counted as in ProgramArguments) names, as FilePath.h takes paths: on
// POSIX its bytes as they came, whatever the locale makes of them; on Windows its UTF-16 text. Empty when
// there is no such argument.
std::string ProgramArgumentPath(int argc, char **argv, qsizetype at);

// Blanks the arguments after the program's name where the system shows a process's command line to every
// user of the PC (ps and /proc on POSIX; the command line that Task Manager shows on Windows), once the
// program has read them: ProgramArguments gives none of them afterwards.
void ForgetProgramArguments(int argc, char **argv);
