#pragma once

#include "viewer/core/JournalArguments.h"

#include "base/ConsoleStream.h"

// testmark-journal --keys FOLDER [--journal URI]: the keys of every test file in the folders stored on the
// school's server before the lesson, so that the server judges each attempt by the key as it comes; storing
// a key judges the test's attempts that came before it as well.
namespace KeysCommand {

enum ExitCode { Stored = 0, NoTestFile = 1, Failed = 2 };

// Reads the test files of `arguments.keyFolders` and stores their keys. What it did goes to `out`, reasons
// (in Russian) to `err`.
int Run(const JournalArguments &arguments, ConsoleStream &out, ConsoleStream &err);

} // namespace KeysCommand
