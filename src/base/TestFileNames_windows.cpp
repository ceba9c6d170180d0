#include "TestFileNames.h"

namespace {
constexpr const char *Names[] = {"\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82.txt"}; // UTF-8, as FilePath.h has it
} // namespace

constinit const std::span<const char *const> TestFileNames = Names;
