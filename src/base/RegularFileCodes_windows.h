#pragma once

// The codes RegularFile gives on Windows for a file the system opens or finds without complaint but the
// program refuses. Bit 29 marks a program's own code: no code of the system has it set.
namespace RegularFileCodes {
inline constexpr unsigned long Folder = 0x20000001;
inline constexpr unsigned long NotRegularFile = 0x20000002;
} // namespace RegularFileCodes
