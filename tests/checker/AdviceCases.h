#pragma once

#include <ostream>
#include <string>
#include <vector>

using namespace std::string_literals;

// A file in another encoding under a name, and the lines of the advice its report must hold: the words of
// the system's own tools (AdviceCases_posix.cpp, AdviceCases_windows.cpp). "%DIR%" in a line stands for the
// current folder, as the system writes it.
struct AdviceCase {
    const char *name;
    const char *fileName; // UTF-8
    std::string bytes;
    std::vector<std::string> lines;
};

inline void PrintTo(const AdviceCase &c, std::ostream *out)
{
    *out << c.name;
}

// Files the advice is given for.
namespace AdviceFiles {
inline const std::string utf8 = "&Вопрос\n#5 да\n$\n";
inline const std::string markOnWindows1251 = "\xEF\xBB\xBF\xC2\xEE\xEF\xF0\xEE\xF1\n&Q\n#5 a\n$\n";
inline const std::string utf16WithMark = "\xFF\xFE&\0Q\0\r\0\n\0$\0\r\0\n\0"s;
inline const std::string utf16LittleEndian = "&\0\x1F\x04?\0\r\0\n\0#\0\x35\0\r\0\n\0"s;
inline const std::string utf16BigEndian = "\0&\x04\x1F\0?\0\r\0\n\0#\0\x35\0\r\0\n"s;
} // namespace AdviceFiles

std::vector<AdviceCase> NativeAdviceCases();
