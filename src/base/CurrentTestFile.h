#pragma once

#include "base/RegularFile.h"

// Which test file the program takes in the current folder, for the program itself and the tools that must
// find the same one: of TestFileNames in their order the first that is there (opened, or failing otherwise
// than by not being there); when none is, the first name.
struct CurrentTestFile {
    const char *name; // the name taken, as a path for RegularFile (FilePath.h)
    int error; // 0 when it is open, else why it could not be opened (SystemError.h)
};

// Opens the test file of the current folder in `file` (closed on failure).
CurrentTestFile OpenCurrentTestFile(RegularFile &file);
