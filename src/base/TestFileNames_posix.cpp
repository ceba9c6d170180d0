/*
 * Defines the POSIX name list as a constant-initialized span over a static array.
 */
#include "TestFileNames.h"

namespace {
constexpr const char *Names[] = {"\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82.txt", "\xD2\xE5\xF1\xF2.txt"};
} // namespace

constinit const std::span<const char *const> TestFileNames = Names;
