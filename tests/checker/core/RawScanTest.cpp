#include "checker/core/RawScan.h"
#include "TextBytes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace std::string_literals;
using Encoding = RawScan::Encoding;

void PrintTo(Encoding encoding, std::ostream *out)
{
    static const char *const names[]
        = {"Windows1251", "Utf16", "Utf16LittleEndian", "Utf16BigEndian", "Utf8", "Utf8WithMark", "MarkOnly"};
    *out << names[static_cast<int>(encoding)];
}

namespace {

struct RawCase {
    const char *name;
    std::string bytes;
    Encoding encoding;
    qint64 lines; // the line count when the bytes end, as far as the file is read
    std::vector<qint64> loneCr = {};
    qint64 ctrlZ = -1;
    qint64 ctrlZLine = 0;
    qint64 afterCtrlZ = 0;
    bool onlyFiller = true;
};

void PrintTo(const RawCase &c, std::ostream *out)
{
    *out << c.name << " \"" << Printable(c.bytes) << "\"";
}

class RawScanCases : public testing::TestWithParam<RawCase> { };

void ExpectFindings(const RawScan &scan, const RawCase &c, const std::string &how)
{
    EXPECT_EQ(scan.Guess(), c.encoding) << how;
    EXPECT_EQ(scan.line, c.lines) << how;
    EXPECT_EQ(scan.loneCr.first, c.loneCr) << how;
    EXPECT_EQ(scan.ctrlZ, c.ctrlZ) << how;
    EXPECT_EQ(scan.ctrlZLine, c.ctrlZLine) << how;
    EXPECT_EQ(scan.afterCtrlZ, c.afterCtrlZ) << how;
    EXPECT_EQ(scan.onlyFiller, c.onlyFiller) << how;
    EXPECT_EQ(scan.offset, static_cast<qint64>(c.bytes.size())) << how;
}

// The file comes in reads of any size: whole, cut in two at every place (a UTF-8 sequence, a CR LF pair or
// the bytes around a Ctrl-Z straddling the cut), and byte by byte; the findings are the same.
TEST_P(RawScanCases, FindTheSameInPiecesOfAnySize)
{
    const RawCase &c = GetParam();
    RawScan whole;
    whole.Feed(c.bytes);
    ExpectFindings(whole, c, "whole");
    for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
        RawScan parts;
        parts.Feed(std::string_view(c.bytes).substr(0, cut));
        parts.Feed(std::string_view(c.bytes).substr(cut));
        ExpectFindings(parts, c, "cut at " + std::to_string(cut));
    }
    RawScan bytes;
    for (char byte : c.bytes)
        bytes.Feed(std::string_view(&byte, 1));
    ExpectFindings(bytes, c, "byte by byte");
}

const std::string cp1251 = "\xC2\xEE\xEF\xF0\xEE\xF1"; // "Вопрос"
const std::string utf8 = "\xD0\x92\xD0\xBE\xD0\xBF\xD1\x80\xD0\xBE\xD1\x81"; // "Вопрос"
const std::string longAscii(150, 'a'); // more than two of the vector code's 64-byte steps

const RawCase rawCases[] = {
    {"Windows1251", "&" + cp1251 + "\r\n#5 \xE4\xE0\r\n$\r\n", Encoding::Windows1251, 4},
    {"AsciiIsNoSignOfUtf8", "&Q\n#5 a\n$\n", Encoding::Windows1251, 4},
    {"Utf8", "&" + utf8 + "\n", Encoding::Utf8, 2},
    {"Utf8AfterALongAsciiRun", longAscii + utf8 + longAscii, Encoding::Utf8, 1},
    {"Windows1251AfterALongAsciiRun", longAscii + cp1251, Encoding::Windows1251, 1},
    {"Utf8WithByteOrderMark", "\xEF\xBB\xBF" + utf8, Encoding::Utf8WithMark, 1},
    {"ByteOrderMarkBeforeWindows1251", "\xEF\xBB\xBF" + cp1251, Encoding::MarkOnly, 1},
    {"Utf8CutShortAtTheEnd", utf8 + "\xD0", Encoding::Windows1251, 1},
    {"OverlongUtf8", "\xC0\xAF", Encoding::Windows1251, 1},
    // In UTF-16 every CR is followed by a zero byte, not by the LF.
    {"Utf16WithByteOrderMark", "\xFF\xFE&\0Q\0\r\0\n\0"s, Encoding::Utf16, 2, {1}},
    {"Utf16LittleEndian", "&\0\x1F\x04?\0\r\0\n\0#\0\x35\0\r\0\n\0"s, Encoding::Utf16LittleEndian, 3, {1, 2}},
    {"Utf16BigEndian", "\0&\x04\x1F\0?\0\r\0\n\0#\0\x35\0\r\0\n"s, Encoding::Utf16BigEndian, 3, {1, 2}},
    {"LoneCrBytes", "a\rb\r\r\nc\rd\r\re\n", Encoding::Windows1251, 3, {1, 2}},
    {"CrLfIsNoLoneCr", "a\r\nb\r\r\n", Encoding::Windows1251, 3},
    {"CtrlZWithBlanksAfterIt", "&Q\n\x1A \n\x1A", Encoding::Windows1251, 2, {}, 3, 2, 3},
    {"CtrlZWithTextAfterIt", "&Q\n#5 a\x1A\n$\r\n", Encoding::Windows1251, 2, {}, 7, 2, 4, false},
    {"LinesAfterCtrlZAreNotCounted", "\x1A\n\n\rx", Encoding::Windows1251, 1, {}, 0, 1, 4, false},
};

INSTANTIATE_TEST_SUITE_P(Files, RawScanCases, testing::ValuesIn(rawCases),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
