#pragma once

#include "viewer/core/JournalArguments.h"

#include "base/ConsoleStream.h"

class TestCatalog;

// testmark-journal --versions TEST TEST (or --not-versions): two tests the journal has attempts at, named as
// --test names one, joined in the journal as versions of one test or taken apart; the test's versions after
// it are printed, so that the teacher sees what counts together.
namespace VersionsCommand {

// Exit codes: 0 when it is stored, 2 when it is not (the reason in Russian on `err`).
int Run(
    const JournalArguments &arguments, ConsoleStream &out, ConsoleStream &err, const TestCatalog *catalog);

} // namespace VersionsCommand
