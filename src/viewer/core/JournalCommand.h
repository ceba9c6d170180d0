#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// testmark-journal --list [--class C] [--since DATE] [--csv FILE] [--journal URI]: the attempts of the
// window's list for scripts and administrators, printed (tab-separated, a header line) or written as the
// window's CSV.
namespace JournalCommand {

enum ExitCode { Found = 0, NothingFound = 1, Failed = 2 };

// Whether the command line asks for the list (or for help) rather than the window.
bool Wanted(const QStringList &arguments);
// arguments: without the program's name. Rows go to `out`, reasons (in Russian) to `err`.
int Run(const QStringList &arguments, QTextStream &out, QTextStream &err);
QString HelpText();

} // namespace JournalCommand
