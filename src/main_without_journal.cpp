// testmark without the results journal: what the Windows build starts until the journal builds there too.
#include "app/Testmark.h"
#include "base/StandardDescriptors.h"
#include "toolkit/TApplication.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    OpenStandardDescriptors();
    // Qt sees only the program's own name, as in the program with the journal.
    static int qtArgc = 1;
    static char *qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    QApplication qt(qtArgc, qtArgv);
    TApplication application;
    return RunTestmark();
}
