#pragma once

#include "viewer/core/JournalArguments.h"

#include "base/ConsoleStream.h"

// testmark-journal --roster CLASS FILE [--journal URI]: a class's list for this school year read from a file
// and stored in the journal, the names read printed so that the teacher sees what was taken.
namespace RosterCommand {

// Exit codes: 0 when the list is stored, 2 when it is not (the reason in Russian on `err`).
int Run(const JournalArguments &arguments, ConsoleStream &out, ConsoleStream &err);

} // namespace RosterCommand
