#include "base/ProgramArguments.h"

QStringList ProgramArguments(int argc, char **argv)
{
    // In the locale's encoding, as the shell passed them.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}
