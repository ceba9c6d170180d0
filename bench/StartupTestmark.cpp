// Start-up variant 1: the program's own main steps (application object, the three forms from their stored
// layouts, the first window shown), ended at the first window's exposure by FirstExpose.

#include "FirstExpose.h"
#include "app/Testmark.h"
#include "toolkit/TApplication.h"

#include <QApplication>

int main(int, char *argv[])
{
    static int qtArgc = 1;
    static char *qtArgv[] = {argv[0], nullptr};
    QApplication qt(qtArgc, qtArgv);
    FirstExpose exit;
    TApplication application;
    return RunTestmark();
}
