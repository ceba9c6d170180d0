#pragma once

#include <span>

// The names under which the program looks for its test file "Тест.txt" in the current folder, in the order
// it tries them, as paths for RegularFile and TextModeFile (FilePath.h). On Linux first the UTF-8 spelling,
// then the Windows-1251 bytes that a file unpacked from a Windows archive may carry; on Windows the one
// name, opened by its UTF-16 spelling. Constant from the start, so that other constants may use it.
extern const std::span<const char *const> TestFileNames;
