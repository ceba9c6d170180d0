#pragma once

#include "viewer/core/JournalArguments.h"

#include <QTextStream>

// testmark-journal --list [--class C] [--since DATE] [--csv FILE] [--journal URI]: the attempts of the
// window's list for scripts and administrators, printed (tab-separated, a header line) or written as the
// window's CSV.
namespace JournalCommand {

enum ExitCode { Found = 0, NothingFound = 1, Failed = 2 };

// The attempts that `arguments` ask for (JournalArguments::list). Rows go to `out`, reasons (in Russian) to
// `err`.
int Run(const JournalArguments &arguments, QTextStream &out, QTextStream &err);

} // namespace JournalCommand
