#pragma once

#include "base/SystemError.h"

#include <ostream>
#include <vector>

// One system error code and the reason the program gives for it.
struct ReasonCase {
    const char *name;
    int error;
    FileFailure kind;
    const char *reason; // the Russian words the reason begins with
    bool systemText; // the system's own text follows in parentheses
};

inline void PrintTo(const ReasonCase &c, std::ostream *out)
{
    *out << c.name;
}

// The codes of the system the tests run on (ReasonCases_posix.cpp, ReasonCases_windows.cpp).
std::vector<ReasonCase> NativeReasonCases();
