/*
 * Checks the two operations of PieceScan, cutting and classifying one piece of text and copying
 * text without carriage returns, on every implementation path that reports itself available. Each
 * table row is combined with each path, so the vector code is held to the same answers as the
 * plain code. Inputs go through Padded, which puts misleading bytes right behind the data, so a
 * path that takes padding for data gives a wrong answer.
 */
#include "base/PieceScan.h"
#include "TextBytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

using PieceScan::Path;

namespace {

// Runs while the test suites are being instantiated, so an unavailable path gets no tests at all
// instead of failing ones.
std::vector<Path> AvailablePaths()
{
    std::vector<Path> paths;
    for (Path path : {Path::Plain, Path::Sse2, Path::Avx2}) {
        if (PieceScan::Available(path))
            paths.push_back(path);
    }
    return paths;
}

// The bytes in a buffer with the padding the vector code may read, filled with bytes that would change
// the result if they were taken for data.
std::vector<char> Padded(const std::string &bytes)
{
    std::vector<char> buffer(bytes.begin(), bytes.end());
    buffer.resize(bytes.size() + PieceScan::Padding, '\n');
    // The padding starts with '5', so data ending in # would show a false #5 if the scan looked
    // one byte too far. The remainder by 6 keeps the literal's own terminator out of the cycle.
    for (std::size_t i = bytes.size(); i < buffer.size(); ++i)
        buffer[i] = "5&#$\n\0"[(i - bytes.size()) % 6];
    return buffer;
}

} // namespace

namespace PieceScan {
// Both printers stand in the namespace of their types, since GoogleTest finds PrintTo by
// argument-dependent lookup.
void PrintTo(Path path, std::ostream *out)
{
    *out << Name(path);
}
// The unary plus promotes narrow integers, which would otherwise print as characters.
void PrintTo(const Piece &p, std::ostream *out)
{
    *out << "{length " << +p.length << ", usable " << +p.usable << ", trimmed [" << +p.trimBegin << ", "
         << +p.trimEnd << "), & " << p.ampersand << ", # " << p.hash << ", $ " << p.dollar << ", #5 "
         << p.hashFive << ", LF " << p.endsWithLf << ", blank " << p.blank << "}";
}
} // namespace PieceScan

namespace {

// A piece ends after its first LF or at 199 bytes, whichever comes first. Its usable part stops at
// the first zero byte; trim bounds and marker offsets lie within that part, and -1 means no
// marker. "#1 a", a zero byte, then "&#5$" and LF give length 10, usable 4 and no &. The LF and
// blank flags look at the whole piece: a solid byte after the zero still makes it not blank. With
// nothing solid in the usable part, both trim bounds are 0.
struct ScanCase {
    const char *name;
    // A std::string, so that a row can hold zero bytes; such rows need the s suffix, or the
    // literal would be cut at the first one.
    std::string bytes;
    PieceScan::Piece expected;
};

void PrintTo(const ScanCase &c, std::ostream *out)
{
    *out << c.name << " \"" << Printable(c.bytes) << "\"";
}

class PieceScanCases : public testing::TestWithParam<std::tuple<ScanCase, Path>> { };

TEST_P(PieceScanCases, CutAndClassifyThePiece)
{
    const auto &[c, path] = GetParam();
    const std::vector<char> buffer = Padded(c.bytes);
    // The size passed is that of the data alone; the padding may be read but must not affect the
    // result.
    EXPECT_EQ(PieceScan::For(path).scan(buffer.data(), c.bytes.size()), c.expected);
}

using namespace std::string_literals;

// {length, usable, trimBegin, trimEnd, &, #, $, #5, LF, blank}
const ScanCase scanCases[] = {
    {"Empty", "", {0, 0, 0, 0, -1, -1, -1, false, false, true}},
    {"QuestionLine", "&Q?\n", {4, 4, 0, 3, 0, -1, -1, false, true, false}},
    {"StopsAfterTheFirstLf", "#1 a\n$\n", {5, 5, 0, 4, -1, 0, -1, false, true, false}},
    {"IndentedAndTrailingSpace", " \t#5 Paris \n", {12, 12, 2, 10, -1, 2, -1, true, true, false}},
    {"FirstOfEachMarker", "a$b#c#5&d&\n", {11, 11, 0, 10, 7, 3, 1, true, true, false}},
    {"HashFiveLaterInTheLine", "#1 Room #5\n", {11, 11, 0, 10, -1, 0, -1, true, true, false}},
    {"HashAtTheEndIsNoHashFive", "#1 a#\n", {6, 6, 0, 5, -1, 0, -1, false, true, false}},
    {"ZeroByteEndsTheUsableText", "#1 a\0&#5$\n"s, {10, 4, 0, 4, -1, 0, -1, false, true, false}},
    {"ZeroByteSplitsHashFive",
        "#\0"
        "5\n"s,
        {4, 1, 0, 1, -1, 0, -1, false, true, false}},
    {"ZeroByteFirst", "\0&Q\n"s, {4, 0, 0, 0, -1, -1, -1, false, true, false}},
    {"ZeroBytesAndBlanksAreBlank", "\0 \0\t\n"s, {5, 0, 0, 0, -1, -1, -1, false, true, true}},
    {"SolidByteAfterAZeroInALaterWindow", std::string(10, ' ') + "\0"s + std::string(80, ' ') + "x\n",
        {93, 10, 0, 0, -1, -1, -1, false, true, false}},
    {"OnlyTrimmedBytes", " \t\x01\x20\n", {5, 5, 0, 0, -1, -1, -1, false, true, true}},
    {"HighBytesAreNotTrimmed", "\xA0&\xFF\x80\n", {5, 5, 0, 4, 1, -1, -1, false, true, false}},
    {"NoLfAtTheEndOfTheData", "$ end", {5, 5, 0, 5, -1, -1, 0, false, false, false}},
    {"LfAtByte199StartsTheNextPiece", std::string(199, 'x') + "\n",
        {199, 199, 0, 199, -1, -1, -1, false, false, false}},
    {"LfAtByte198EndsThePiece", std::string(198, 'x') + "\n",
        {199, 199, 0, 198, -1, -1, -1, false, true, false}},
    {"MarkersPastTheLimitDoNotCount", std::string(199, ' ') + "&#$\n",
        {199, 199, 0, 0, -1, -1, -1, false, false, true}},
    // Bytes 63 and 64 lie in two different 64-byte windows of the vector code.
    {"HashFiveAcrossTwoWindows", std::string(63, 'x') + "#5\n",
        {66, 66, 0, 65, -1, 63, -1, true, true, false}},
    {"ZeroByteRightAfterAWindowEdgeHash",
        std::string(63, 'x')
            + "#\0"
              "5\n"s,
        {67, 64, 0, 64, -1, 63, -1, false, true, false}},
    {"MarkersInTheFourthWindow", std::string(150, ' ') + "x&" + std::string(40, ' ') + "\n",
        {193, 193, 150, 152, 151, -1, -1, false, true, false}},
    {"DataEndsAfterAHashAtAWindowEdge", std::string(63, 'x') + "#",
        {64, 64, 0, 64, -1, 63, -1, false, false, false}},
    {"LfInTheSecondWindow", std::string(70, 'y') + "\n$\n", {71, 71, 0, 70, -1, -1, -1, false, true, false}},
    {"ZeroInAnEarlierWindowHidesLaterMarkers", "a\0"s + std::string(100, '#') + "\n",
        {103, 1, 0, 1, -1, -1, -1, false, true, false}},
    {"TrimEndInAnEarlierWindow", "&q" + std::string(120, ' ') + "\n",
        {123, 123, 0, 2, 0, -1, -1, false, true, false}},
};

// Parameter names must be unique within a suite, so the path's name is added to the row's name.
INSTANTIATE_TEST_SUITE_P(Cases, PieceScanCases,
    testing::Combine(testing::ValuesIn(scanCases), testing::ValuesIn(AvailablePaths())),
    [](const auto &info) {
        return std::string(std::get<0>(info.param).name) + "_"
            + std::string(PieceScan::Name(std::get<1>(info.param)));
    });

struct DropCase {
    const char *name;
    std::string bytes;
};

void PrintTo(const DropCase &c, std::ostream *out)
{
    *out << c.name << " \"" << Printable(c.bytes) << "\"";
}

class DropCarriageReturns : public testing::TestWithParam<std::tuple<DropCase, Path>> { };

TEST_P(DropCarriageReturns, KeepsEveryOtherByteInOrder)
{
    const auto &[c, path] = GetParam();
    // The expected text comes from a plain byte loop, so the rows need no hand-written answers: 20
    // lines of "#1 answer" with CR LF are 220 bytes and must become 200.
    std::string expected;
    for (char byte : c.bytes) {
        if (byte != '\r')
            expected += byte;
    }
    const std::vector<char> from = Padded(c.bytes);
    // The output has the same padding as the input, leaving room for stores of whole blocks near
    // the end. No row contains a Z, so one in the result means that the returned count covers
    // bytes never written.
    std::vector<char> to(c.bytes.size() + PieceScan::Padding, 'Z');
    const std::size_t written = PieceScan::For(path).drop(to.data(), from.data(), c.bytes.size());
    // Only the bytes counted by the return value are compared; what lies behind them is free to
    // change.
    EXPECT_EQ(Printable(std::string(to.data(), written)), Printable(expected));
}

std::string Repeated(const std::string &unit, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += unit;
    return text;
}

// Lengths are chosen around 16-byte blocks: CrAtEveryBlockEdge has its CRs at offsets 15, 31 and
// so on up to 143, and ShortTail is 35 bytes, leaving 3 after two blocks. OnlyCrs must write
// nothing.
const DropCase dropCases[] = {
    {"Empty", ""},
    {"NoCr", "abc\ndef\n"},
    {"OnlyCrs", std::string(70, '\r')},
    {"CrLfLines", Repeated("#1 answer\r\n", 20)},
    {"CrAtEveryBlockEdge", Repeated(std::string(15, 'a') + "\r", 9)},
    {"CrsInARow", "a\r\r\r\rb" + std::string(40, 'c') + "\r\r"},
    {"ShortTail", std::string(33, 'x') + "\ry"},
};

INSTANTIATE_TEST_SUITE_P(Cases, DropCarriageReturns,
    testing::Combine(testing::ValuesIn(dropCases), testing::ValuesIn(AvailablePaths())),
    [](const auto &info) {
        return std::string(std::get<0>(info.param).name) + "_"
            + std::string(PieceScan::Name(std::get<1>(info.param)));
    });

TEST(PieceScan, TheBestPathIsAvailableAndPlainAlwaysIs)
{
    EXPECT_TRUE(PieceScan::Available(Path::Plain));
    EXPECT_TRUE(PieceScan::Available(PieceScan::Best().path));
    // Asking for a path must give that very path, or the tables above would test another one under
    // its name.
    EXPECT_EQ(PieceScan::For(Path::Plain).path, Path::Plain);
}

} // namespace
