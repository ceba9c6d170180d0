/*
 * Checks how TextModeFile turns raw bytes into lines: CR bytes vanish, Ctrl-Z ends the text, and
 * Gets gives pieces of at most size - 1 bytes followed by a zero. Small tables spell out the
 * expected pieces and end flags, while large random texts are compared with a second, simple
 * splitter. Further tests feed it a source whose read fails, an observer of the raw bytes and a C
 * stream. The end flag means that a read ran into the end, not merely that no bytes remain, so it
 * is compared right after a Gets.
 */
#include "base/TextModeFile.h"
#include "MemoryTestFile.h"
#include "OpenCase.h"
#include "TempFolder.h"
#include "TextBytes.h"
#include "base/SystemError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One Gets call: the bytes it must deliver (none: -1) and the end flag right after it.
struct Read {
    std::optional<std::string> text;
    bool eof;
};

// The reads are consecutive Gets calls on one open file, all with the same size. The default of
// 200 leaves room for 199 bytes and the zero.
struct ReadCase {
    const char *name;
    std::string bytes;
    std::vector<Read> reads;
    int size = 200;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadCase; otherwise a failure shows the struct as a raw byte dump.
void PrintTo(const ReadCase &c, std::ostream *out)
{
    *out << c.name << " \"" << Printable(c.bytes) << "\" size " << c.size;
}

std::string Bytes(const char *text, std::size_t length)
{
    // The length is passed because a string built from the pointer alone would stop at the first
    // zero byte.
    return std::string(text, length);
}

const Read End {std::nullopt, true};

class TextModeFileReads : public testing::TestWithParam<ReadCase> { };

TEST_P(TextModeFileReads, GivesTheTranslatedPiecesAndTheEndFlagOnTime)
{
    const auto &c = GetParam();
    TempFolder folder;
    TextModeFile file;
    ASSERT_EQ(file.Open(PathArgument(folder.Write("t.txt", c.bytes))), 0);
    // Holds for the empty file too: opening does not raise the flag, the first read does.
    EXPECT_FALSE(file.Eof());
    // Filled with X so that a missing terminating zero shows; a zeroed buffer would hide it.
    std::vector<char> buffer(static_cast<std::size_t>(c.size) + 1, 'X');
    for (std::size_t i = 0; i < c.reads.size(); ++i) {
        SCOPED_TRACE("read " + std::to_string(i + 1));
        const int got = file.Gets(buffer.data(), c.size);
        if (c.reads[i].text) {
            // Must stop the test on a wrong count, since got is used next as a length and an
            // index: -1 cast to size_t would be huge.
            ASSERT_EQ(got, static_cast<int>(c.reads[i].text->size()));
            EXPECT_EQ(Printable(std::string(buffer.data(), static_cast<std::size_t>(got))),
                Printable(*c.reads[i].text));
            EXPECT_EQ(buffer[static_cast<std::size_t>(got)], '\0');
        } else {
            EXPECT_EQ(got, -1);
            // At the end the buffer becomes an empty string instead of keeping the previous piece.
            EXPECT_EQ(buffer[0], '\0');
        }
        EXPECT_EQ(file.Eof(), c.reads[i].eof);
    }
    // Once at the end, it stays there.
    EXPECT_EQ(file.Gets(buffer.data(), c.size), -1);
    EXPECT_TRUE(file.Eof());
}

const std::string A199(199, 'a');

// The flag depends on why Gets stopped. "b" before the end sets it, because Gets looked for
// another byte; 199 bytes at the end do not, because the limit stopped it first, and the next call
// returns -1. The limit counts translated bytes: in CountedAfterCrRemoval 100 + 1 + 99 raw bytes
// make 199, so the LF comes alone in the next piece.
INSTANTIATE_TEST_SUITE_P(Cases, TextModeFileReads,
    testing::Values(ReadCase {"CrLf", "&Q\r\n#1 a\r\n", {{"&Q\n", false}, {"#1 a\n", false}, End}},
        ReadCase {"LfAlone", "x\ny\n", {{"x\n", false}, {"y\n", false}, End}},
        ReadCase {"CrAloneIsNoLineBreak", "a\rb\rc", {{"abc", true}, End}},
        ReadCase {"CrEverywhere", "\r\ra\r\rb\r\n\r\r\n\r", {{"ab\n", false}, {"\n", false}, End}},
        ReadCase {"OnlyCrs", "\r\r\r", {End}},
        ReadCase {"Exactly199BeforeLf", A199 + "\n", {{A199, false}, {"\n", false}, End}},
        ReadCase {"CountedAfterCrRemoval", std::string(100, 'a') + "\r" + std::string(99, 'a') + "\r\n",
            {{A199, false}, {"\n", false}, End}},
        ReadCase {"250BeforeLf", std::string(250, 'b') + "\n",
            {{std::string(199, 'b'), false}, {std::string(51, 'b') + "\n", false}, End}},
        ReadCase {"199AtTheEndStopsAtTheLimit", A199, {{A199, false}, End}},
        ReadCase {"FinalLineWithLf", "a\nb\n", {{"a\n", false}, {"b\n", false}, End}},
        ReadCase {"FinalLineWithoutLfSetsTheFlag", "a\nb", {{"a\n", false}, {"b", true}, End}},
        ReadCase {"EmptyFile", "", {End, End}},
        ReadCase {"EmptyLines", "\n\n", {{"\n", false}, {"\n", false}, End}},
        ReadCase {"CtrlZInTheMiddle", "a\nb\x1A c\nd\n", {{"a\n", false}, {"b", true}, End}},
        ReadCase {"CtrlZRightAfterLf", "a\n\x1A$\n", {{"a\n", false}, End}},
        ReadCase {"CtrlZFirst", "\x1A&Q\n", {End}},
        ReadCase {"CrBeforeCtrlZ", "a\r\x1A\n", {{"a", true}, End}},
        ReadCase {"ZeroBytesAreOrdinary", Bytes("a\0b\n\0\n", 6),
            {{Bytes("a\0b\n", 4), false}, {Bytes("\0\n", 2), false}, End}},
        ReadCase {"HighBytesUnchanged", "\xD2\xE5\xF1\xF2\xA0\n", {{"\xD2\xE5\xF1\xF2\xA0\n", false}, End}},
        ReadCase {"SizeTwoTakesOneByte", "ab\n", {{"a", false}, {"b", false}, {"\n", false}, End}, 2}),
    [](const auto &info) { return info.param.name; });

// The translation done the slow, obvious way, for comparison.
std::vector<std::string> ReferencePieces(const std::string &bytes, std::size_t size)
{
    // CR bytes and Ctrl-Z are dealt with here over the whole text, so the loop below only has to
    // cut.
    const std::string text = TextModeBytes(bytes);
    std::vector<std::string> pieces;
    std::string piece;
    for (char byte : text) {
        piece += byte;
        // One place is kept for the zero. With size 7, "abcdef\n" gives "abcdef" and then "\n".
        if (byte == '\n' || piece.size() == size - 1) {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    // An empty rest adds no piece, as Gets returns -1 there and not an empty line.
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

std::string RandomText(std::size_t length, bool withCtrlZ)
{
    // The fixed seed, used without a library distribution, gives the same text on every run and
    // system, so a failure can be repeated.
    std::mt19937 random(12345);
    std::string text;
    // CR stands here twice to come up more often. The zero byte inside is meant to be drawn;
    // sizeof - 1 below leaves out only the literal's own terminator.
    const char alphabet[] = "&#$5 \t\r\r\n\xD2\xE5\0abc";
    while (text.size() < length) {
        // Mostly short lines, some long ones, a few longer than a whole chunk.
        const std::size_t lineLength = random() % 50 == 0 ? random() % 150000 : random() % 400;
        for (std::size_t i = 0; i < lineLength; ++i)
            text += alphabet[random() % (sizeof alphabet - 1)];
        text += random() % 3 == 0 ? "\r\n" : "\n";
    }
    // Everything from this byte on must be missing from the pieces. The subtraction needs a text
    // of at least 1000 bytes, which the length asked for below ensures.
    if (withCtrlZ)
        text[text.size() - 1000] = '\x1A';
    return text;
}

struct LargeCase {
    const char *name;
    int size;
    bool ctrlZ;
};

void PrintTo(const LargeCase &c, std::ostream *out)
{
    *out << c.name;
}

class TextModeFileLarge : public testing::TestWithParam<LargeCase> { };

TEST_P(TextModeFileLarge, MatchesTheReferenceAcrossChunkEdges)
{
    const auto &c = GetParam();
    const std::string bytes = RandomText(700 * 1024, c.ctrlZ);
    const auto expected = ReferencePieces(bytes, static_cast<std::size_t>(c.size));
    TempFolder folder;
    TextModeFile file;
    ASSERT_EQ(file.Open(PathArgument(folder.Write("big.txt", bytes))), 0);
    std::vector<char> buffer(static_cast<std::size_t>(c.size));
    std::size_t count = 0;
    // The count grows only after a piece has passed its checks, and it is compared with the
    // expected size before it is used as an index.
    for (int got; (got = file.Gets(buffer.data(), c.size)) > 0; ++count) {
        ASSERT_LT(count, expected.size());
        ASSERT_EQ(std::string(buffer.data(), static_cast<std::size_t>(got)), expected[count])
            << "piece " << count;
        // Only a last piece that has no LF and is shorter than the limit sets the flag. With size
        // 7, a last piece of six bytes leaves it clear, because Gets stopped without looking
        // further.
        ASSERT_EQ(file.Eof(),
            count + 1 == expected.size() && expected.back().back() != '\n'
                && expected.back().size() != static_cast<std::size_t>(c.size) - 1)
            << "piece " << count;
    }
    // Catches a file that ends too early, which the loop alone would accept.
    EXPECT_EQ(count, expected.size());
    EXPECT_TRUE(file.Eof());
}

// A line has at most 149999 bytes and its line break, so the size 200000 never cuts one, while
// size 7 cuts after six bytes. Without Ctrl-Z the text ends in LF, so only the last case can
// expect the flag while pieces still come.
INSTANTIATE_TEST_SUITE_P(Cases, TextModeFileLarge,
    testing::Values(LargeCase {"LineBuffer", 200, false}, LargeCase {"TinyBuffer", 7, false},
        LargeCase {"BufferLargerThanAChunk", 200000, false}, LargeCase {"CtrlZNearTheEnd", 200, true}),
    [](const auto &info) { return info.param.name; });

// Opening anything but a regular file fails at once and leaves nothing open.
class TextModeFileOpenFails : public testing::TestWithParam<OpenCase> { };

TEST_P(TextModeFileOpenFails, WithItsKindAndNothingOpen)
{
    ExpectOpenFails(GetParam());
}

// The rows hold functions, not ready paths, because the temporary folder does not exist yet when
// the cases are listed.
INSTANTIATE_TEST_SUITE_P(Cases, TextModeFileOpenFails,
    testing::Values(OpenCase {"Missing", [](const TempFolder &f) { return f.Path() / "none.txt"; },
                        FileFailure::NotFound},
        OpenCase {"EmptyPath", [](const TempFolder &) { return fs::path(); }, FileFailure::NotFound},
        OpenCase {"Folder", [](const TempFolder &f) { return f.Path(); }, FileFailure::Folder},
        OpenCase {"FolderNamedLikeTheTestFile",
            [](const TempFolder &f) {
                // The name looks like a test file's, so the refusal has to come from what the path
                // really is.
                const fs::path folder = f.Path() / u8"Тест.txt";
                fs::create_directory(folder);
                return folder;
            },
            FileFailure::Folder}),
    [](const auto &info) { return info.param.name; });

TEST(TextModeFile, OpenAgainStartsOverWithTheFlagClear)
{
    TempFolder folder;
    const std::string path = PathArgument(folder.Write("t.txt", "a\nb"));
    TextModeFile file;
    char buffer[200];
    ASSERT_EQ(file.Open(path), 0);
    while (file.Gets(buffer, sizeof buffer) > 0) { }
    ASSERT_TRUE(file.Eof());
    // Opened again without Close: neither the old position nor the raised flag may survive.
    ASSERT_EQ(file.Open(path), 0);
    EXPECT_FALSE(file.Eof());
    EXPECT_EQ(file.Gets(buffer, sizeof buffer), 2);
    EXPECT_STREQ(buffer, "a\n");
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Eof());
}

TEST(TextModeFile, SizeOneStoresOnlyTheZeroAndReadsNothing)
{
    TempFolder folder;
    TextModeFile file;
    ASSERT_EQ(file.Open(PathArgument(folder.Write("t.txt", "ab"))), 0);
    char buffer[200] = "old";
    // The -1 does not mean the end here; only Eof tells the two apart, and the next call still
    // gets both bytes.
    EXPECT_EQ(file.Gets(buffer, 1), -1);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_FALSE(file.Eof()); // it needed no byte
    EXPECT_EQ(file.Gets(buffer, sizeof buffer), 2);
    EXPECT_STREQ(buffer, "ab");
}

TEST(TextModeFile, NeverOpenedReadsLikeAnEmptyFile)
{
    TextModeFile file;
    char buffer[200] = "old";
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Gets(buffer, sizeof buffer), -1);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_TRUE(file.Eof());
    EXPECT_EQ(file.Gets(buffer, 0), -1); // no room: nothing touched
    EXPECT_EQ(file.Gets(nullptr, 200), -1);
}

// The source gives data and then fails; reads are the results of the Gets calls, the failing one
// included.
struct ErrorCase {
    const char *name;
    std::string data;
    std::vector<Read> reads;
};

void PrintTo(const ErrorCase &c, std::ostream *out)
{
    *out << c.name << " \"" << Printable(c.data) << "\"";
}

class TextModeFileReadError : public testing::TestWithParam<ErrorCase> { };

TEST_P(TextModeFileReadError, DeliversNothingOfTheCutLineAndEnds)
{
    TextModeFile file;
    file.Attach(std::make_unique<MemorySource>(GetParam().data, MemorySource::Fails));
    ASSERT_TRUE(file.IsOpen());
    char buffer[200];
    for (const Read &read : GetParam().reads) {
        const int got = file.Gets(buffer, sizeof buffer);
        if (read.text) {
            ASSERT_EQ(got, static_cast<int>(read.text->size()));
            EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(got)), *read.text);
        } else {
            EXPECT_EQ(got, -1);
            EXPECT_EQ(buffer[0], '\0');
        }
        EXPECT_EQ(file.Eof(), read.eof);
    }
}

// "bc" is dropped because the failure came before its line was complete; at an ordinary end it
// would be delivered with the flag set. A Ctrl-Z ends the text before the failure matters, so "b"
// is still given.
INSTANTIATE_TEST_SUITE_P(Cases, TextModeFileReadError,
    testing::Values(ErrorCase {"AfterACompleteLine", "a\n", {{"a\n", false}, End, End}},
        ErrorCase {"InsideALine", "a\nbc", {{"a\n", false}, End, End}}, ErrorCase {"AtOnce", "", {End, End}},
        ErrorCase {"CtrlZBeforeTheErrorIsAnOrdinaryEnd", "a\nb\x1A", {{"a\n", false}, {"b", true}, End}}),
    [](const auto &info) { return info.param.name; });

} // namespace

namespace {

// The observer sees the bytes as they came, CR bytes and what follows a Ctrl-Z in the same read included,
// across chunks, and then the failed read's code.
TEST(TextModeFile, TellsTheObserverTheRawBytesAndTheReadError)
{
    // The numbered lines differ from one another, so a chunk that is lost, repeated or swapped
    // shows in the comparison.
    std::string data;
    for (int i = 0; data.size() < 600'000; ++i)
        data += "#" + std::to_string(i) + " a\r\n";
    TextModeFile file;
    file.Attach(std::make_unique<MemorySource>(data, MemorySource::Fails));
    std::string seen;
    int error = 0;
    // Set before the first Next, or the first bytes would go unseen. The check on entry fails if
    // another call follows the one that brought the error.
    file.ObserveReads([&](std::string_view bytes, int code) {
        EXPECT_EQ(error, 0) << "bytes after the error";
        seen.append(bytes);
        error = code;
    });
    TextModeFile::Piece piece;
    // The pieces themselves are ignored; the loop only drives the reading to its end.
    while (file.Next(piece)) { }
    EXPECT_EQ(seen, data);
    EXPECT_EQ(error, EIO);

    TextModeFile stopped;
    // The literal is split because a hex escape takes every hex digit that follows: joined, it
    // would be read as \x1Aaf.
    stopped.Attach(std::make_unique<MemorySource>("a\r\n\x1A"
                                                  "after",
        MemorySource::Fails));
    seen.clear();
    stopped.ObserveReads([&](std::string_view bytes, int) { seen.append(bytes); });
    while (stopped.Next(piece)) { }
    EXPECT_EQ(seen,
        "a\r\n\x1A"
        "after");
}

} // namespace

namespace {

// A C library stream handed over reads the same way, and is closed with the file.
TEST(TextModeFile, TakesOverAStream)
{
    // tmpfile opens in binary mode, so the CR reaches TextModeFile unchanged on Windows too.
    OwnedStream stream(std::tmpfile());
    ASSERT_NE(stream, nullptr);
    std::fputs("&Q\r\n#5 a", stream.get());
    // Needed between writing and reading; it also moves back from the end of the written bytes to
    // the start.
    std::rewind(stream.get());
    TextModeFile file;
    file.Attach(std::move(stream));
    ASSERT_TRUE(file.IsOpen());
    char buffer[200];
    EXPECT_EQ(file.Gets(buffer, sizeof buffer), 3);
    EXPECT_STREQ(buffer, "&Q\n");
    EXPECT_EQ(file.Gets(buffer, sizeof buffer), 4);
    EXPECT_TRUE(file.Eof());
    // Attaching an empty stream replaces the old one and leaves the file not open.
    file.Attach(OwnedStream());
    EXPECT_FALSE(file.IsOpen());
}

} // namespace
