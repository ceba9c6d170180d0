#include "ProgramArguments.h"

#include "FilePath.h"

#include <windows.h>

#include <shellapi.h> // after windows.h, which it needs

#include <cstring>

namespace {

// Spaces over everything after the program's name, as the system's own rule reads it: a quoted name to
// its closing quote, else to the first blank. The line keeps its length, which the process's parameters
// record beside it.
template <typename Char> void BlankAfterProgramName(Char *line)
{
    if (!line)
        return;
    Char *p = line;
    if (*p == Char('"')) {
        ++p;
        while (*p && *p != Char('"'))
            ++p;
        if (*p)
            ++p;
    } else {
        while (*p && *p != Char(' ') && *p != Char('\t'))
            ++p;
    }
    for (; *p; ++p)
        *p = Char(' ');
}

} // namespace

QStringList ProgramArguments(int argc, char **argv)
{
    int count = 0;
    if (wchar_t **wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        QStringList arguments;
        for (int i = 1; i < count; ++i)
            arguments << QString::fromWCharArray(wide[i]);
        ::LocalFree(wide);
        return arguments;
    }
    QStringList arguments; // without the wide command line, what main was given
    for (int i = 1; i < argc && argv[i]; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// `at` counts from the first argument after the program's name; outside the list the path is
// empty.
std::string ProgramArgumentPath(int argc, char **argv, qsizetype at)
{
    const QStringList arguments = ProgramArguments(argc, argv);
    return at >= 0 && at < arguments.size() ? FilePathFromText(arguments[at]) : std::string();
}

void ForgetProgramArguments(int argc, char **argv)
{
    for (int i = 1; i < argc && argv[i]; ++i)
        std::memset(argv[i], 0, std::strlen(argv[i]));
    // The wide line is the one in the process's parameters, which other processes read; the ANSI one is
    // the C runtime's copy of it.
    BlankAfterProgramName(::GetCommandLineW());
    BlankAfterProgramName(::GetCommandLineA());
}
