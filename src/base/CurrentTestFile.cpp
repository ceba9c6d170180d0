#include "base/CurrentTestFile.h"

#include "base/SystemError.h"
#include "base/TestFileNames.h"

CurrentTestFile OpenCurrentTestFile(RegularFile &file)
{
    // The first name's failure is the one told, unless only a later name exists and fails otherwise.
    CurrentTestFile taken {TestFileNames[0], 0};
    bool first = true;
    for (const char *name : TestFileNames) {
        const int failure = file.Open(name);
        const bool there = FailureKind(failure) != FileFailure::NotFound;
        if (first || there)
            taken = {name, failure};
        first = false;
        if (there)
            break;
    }
    return taken;
}
