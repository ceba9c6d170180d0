#pragma once

#include "viewer/core/JournalArguments.h"

#include "base/ConsoleStream.h"

class TestCatalog;

// testmark-journal --list [--class C] [--test T] [--since DATE] [--until DATE] [--basis B] [--csv FILE]
// [--journal URI] [--tests DIR]: the attempts of the window's list for scripts and administrators, printed
// (tab-separated, a header line) or written as the window's CSV; with --report instead the analysis of the
// work (WorkAnalysis) as text.
namespace JournalCommand {

enum ExitCode { Found = 0, NothingFound = 1, Failed = 2 };

// A command's reason for storing nothing, "testmark-journal: …" on `err`; gives Failed.
int Refuse(ConsoleStream &err, const QString &reason);

// The attempts, or the analysis, that `arguments` ask for (JournalArguments::list, ::report). Rows go to
// `out` as they are read, reasons (in Russian) to `err`, after the rows before them. The tests are named as
// the window names them: by the files of `catalog` where it has them, else by the journal.
int Run(const JournalArguments &arguments, ConsoleStream &out, ConsoleStream &err,
    TestCatalog *catalog = nullptr);

} // namespace JournalCommand
