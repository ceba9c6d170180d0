#pragma once

#include "base/OwnedStream.h"

#include <QString>

#include <optional>

// What the journal writes of the test file an attempt ran on: its SHA-256 (TestFileSha256) and the number
// of question lines the whole file holds, counted by the reader's own byte rules, so that it is what the
// reader would count going through the whole file.
struct TestFileIdentity {
    QString sha256; // empty when the file could not be read to its end
    std::optional<int> questions;
};

// Reads `stream` from its start (a stream of its own over the test file, TextModeFile::OpenAgain), then
// closes it. Null gives an empty identity.
TestFileIdentity IdentifyTestFile(OwnedStream stream);
