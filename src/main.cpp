#include "app/Testmark.h"
#include "base/StandardDescriptors.h"
#include "toolkit/TApplication.h"

#include <QApplication>

int main(int, char *argv[])
{
    OpenStandardDescriptors();
    // The program takes no command line: Qt sees only the program's own name.
    static int qtArgc = 1;
    static char *qtArgv[] = {argv[0], nullptr};
    QApplication qt(qtArgc, qtArgv);
    int exitCode = 0;
    {
        TApplication application;
        exitCode = RunTestmark();
    }
    return exitCode;
}
