#pragma once

#include "viewer/core/JournalArguments.h"

#include "base/ConsoleStream.h"

// testmark-journal's commands of served lessons: --publish, --published, --open, --close and --room with
// --addresses, run against the school's server of the journal's setting.
namespace ServedCommand {

// JournalCommand's exit codes: 0 done, 1 nothing to do (--close without an open lesson, --published
// without a test), 2 refused or failed, with the reason on `err`.
int Run(const JournalArguments &arguments, ConsoleStream &out, ConsoleStream &err);

} // namespace ServedCommand
