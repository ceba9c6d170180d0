#pragma once

#include <QStringList>

// main's arguments after the program's name, as text. Only this turns the bytes of a command line into text.
QStringList ProgramArguments(int argc, char **argv);
