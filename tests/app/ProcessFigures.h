#pragma once

#include <filesystem>
#include <fstream>
#include <string>

// What the process holds right now, read from /proc: for tests that must not let memory or files grow.
namespace ProcessFigures {

// A field of /proc/self/status in kB, such as "VmRSS" (resident memory) or "VmHWM" (its peak).
inline long StatusKb(const std::string &field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

inline long ResidentKb()
{
    return StatusKb("VmRSS");
}

inline long OpenFiles()
{
    return static_cast<long>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

} // namespace ProcessFigures
