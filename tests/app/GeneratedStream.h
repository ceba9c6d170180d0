#pragma once

#include "base/TextModeFile.h"

#include <cstdint>
#include <memory>
#include <string>

// Read-only bytes made up as they are read: a prefix, a unit repeated a number of times, and a suffix.
// Feeds the reader files of gigabytes without writing them to disk.
class GeneratedStream {
public:
    GeneratedStream(std::string prefix, std::string unit, std::uint64_t repeats, std::string suffix);

    // A new source over the bytes, from the start, for TextModeFile::Attach; it owns a copy of the
    // description.
    std::unique_ptr<TextModeFile::Source> Open() const;

    std::uint64_t Size() const;

private:
    std::string m_prefix;
    std::string m_unit;
    std::uint64_t m_repeats;
    std::string m_suffix;
};
