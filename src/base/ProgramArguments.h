#pragma once

#include <QStringList>

// The program's command line as text, its own name first. On POSIX main's argv in the locale's encoding; on
// Windows the command line's UTF-16 text, since argv holds it in the ANSI code page, which loses every
// character outside it (a Cyrillic path on a non-Russian Windows, a Chinese one on a Russian Windows).
QStringList ProgramArguments(int argc, char **argv);
