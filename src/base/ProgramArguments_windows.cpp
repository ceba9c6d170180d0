/*
 * Takes the arguments from the process's wide command line, so characters outside the ANSI code
 * page survive; argv serves only when that call fails.
 */
#include "ProgramArguments.h"

#include "FilePath.h"

#include <windows.h>

#include <shellapi.h> // after windows.h, which it needs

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
