#include "ProgramArguments.h"

#include <cstring>

QStringList ProgramArguments(int argc, char **argv)
{
    // In the locale's encoding, as the shell passed them.
    QStringList arguments;
    for (int i = 1; i < argc && argv[i]; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

std::string ProgramArgumentPath(int argc, char **argv, qsizetype at)
{
    return at >= 0 && at + 1 < argc && argv[at + 1] ? std::string(argv[at + 1]) : std::string();
}

void ForgetProgramArguments(int argc, char **argv)
{
    // /proc/PID/cmdline reads the very memory argv points into.
    for (int i = 1; i < argc && argv[i]; ++i)
        std::memset(argv[i], 0, std::strlen(argv[i]));
}
