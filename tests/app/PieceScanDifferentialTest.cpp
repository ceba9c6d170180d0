// Every scanning path of the reader against the plain byte loop, on the fuzz corpus and on generated
// hostile files: the same pieces, the same classification, the same end flag.

#include "GeneratedStream.h"
#include "TextBytes.h"
#include "base/PieceScan.h"
#include "base/TextModeFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

using PieceScan::Path;
using namespace std::string_literals;

namespace PieceScan {
void PrintTo(const Piece &p, std::ostream *out)
{
    *out << "{length " << +p.length << ", usable " << +p.usable << ", trimmed [" << +p.trimBegin << ", "
         << +p.trimEnd << "), & " << p.ampersand << ", # " << p.hash << ", $ " << p.dollar << ", #5 "
         << p.hashFive << ", LF " << p.endsWithLf << "}";
}
} // namespace PieceScan

namespace {

std::vector<Path> VectorPaths()
{
    std::vector<Path> paths;
    for (Path path : {Path::Sse2, Path::Avx2}) {
        if (PieceScan::Available(path))
            paths.push_back(path);
    }
    return paths;
}

struct Input {
    std::string name;
    GeneratedStream stream;
};

std::vector<Input> CorpusInputs()
{
    std::vector<Input> inputs;
    for (const auto &entry : std::filesystem::directory_iterator(TESTMARK_FUZZ_CORPUS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        inputs.push_back({entry.path().filename().string(), GeneratedStream(bytes, "", 0, "")});
    }
    return inputs;
}

// Bytes drawn mostly from those the reader treats specially, in lines of every length around the limits.
std::string HostileBytes(unsigned seed, std::size_t size)
{
    std::mt19937 random(seed);
    const char alphabet[] = "&#$5\r\n\0\x1A \t\x01\xA0\xFF"
                            "ab";
    std::string bytes;
    while (bytes.size() < size) {
        const std::size_t line = random() % 8 == 0 ? 150 + random() % 300 : random() % 90;
        for (std::size_t i = 0; i < line; ++i) {
            const char byte = alphabet[random() % (sizeof alphabet - 1)];
            if (byte != '\x1A' || random() % 50 == 0) // a Ctrl-Z ends everything: keep it rare
                bytes += byte;
        }
        bytes += random() % 3 == 0 ? "\r\n" : "\n";
    }
    return bytes;
}

std::vector<Input> GeneratedInputs()
{
    std::vector<Input> inputs;
    for (unsigned seed = 1; seed <= 40; ++seed)
        inputs.push_back(
            {"hostile" + std::to_string(seed), GeneratedStream(HostileBytes(seed, 4000), "", 0, "")});
    const std::string line199(199, 'x');
    // Over several chunks of the stream, so that pieces straddle their edges.
    inputs.push_back({"CrLfBlocks", GeneratedStream("", "&Q?\r\n#1 a\r\n  #5 b \r\n$\r\n\r\n", 40'000, "")});
    inputs.push_back({"Lines199", GeneratedStream("", line199 + "\n&" + line199 + "\r\n", 3'000, "#5")});
    inputs.push_back(
        {"CrRuns", GeneratedStream("\r\r", "ab\r\r\r#5\r" + std::string(61, '\r') + "\n", 20'000, "$")});
    inputs.push_back({"ZeroBytes",
        GeneratedStream("",
            "&Q\0#5\n#\0"
            "5\n\0$\n$\n"s,
            60'000, "")});
    inputs.push_back({"HashFiveAtWindowEdges",
        GeneratedStream("", std::string(63, ' ') + "#5\n" + std::string(127, 'y') + "#5\r\n", 5'000, "")});
    // A "#" as the last byte a piece may hold and its "5" as the first of the next piece, with the limit
    // at every place of a window as the offsets move (small enough to be scanned at every offset).
    inputs.push_back({"HashFiveAcrossTheLimit",
        GeneratedStream("", "\n" + std::string(197, 'x') + "#5y\n" + std::string(198, ' ') + "#5\n", 6, "")});
    inputs.push_back({"CrOnlyLineBreaks", GeneratedStream("", "&question\r#5 answer\r$\r", 30'000, "")});
    inputs.push_back({"CtrlZLate", GeneratedStream("", "#1 a\n", 100'000, "\x1A$\n")});
    inputs.push_back({"NoLfAtTheEnd", GeneratedStream("", "#1 a\r\n", 70'000, "  $  ")});
    return inputs;
}

class ScanPathsAgree : public testing::TestWithParam<Path> {
protected:
    // The scan of every path at every offset of the translated bytes, whatever is available there; and the
    // pieces cut in a row from there, up to a count that varies with the offset, so that the cutting stops
    // at every place of a window.
    static void ExpectSameAtEveryOffset(const std::string &name, const std::string &bytes, Path path)
    {
        const std::string text = TextModeBytes(bytes);
        // Past the end lie bytes that would change a piece if a path read them as its own.
        std::vector<char> buffer(text.begin(), text.end());
        const std::string_view trap("5\n&\0$ #5#", 10);
        for (std::size_t i = 0; i < PieceScan::Padding; ++i)
            buffer.push_back(trap[i % trap.size()]);
        const auto plain = PieceScan::For(Path::Plain).scan;
        const auto other = PieceScan::For(path).scan;
        const auto plainMany = PieceScan::For(Path::Plain).many;
        const auto otherMany = PieceScan::For(path).many;
        PieceScan::Piece expected[64], got[64];
        for (std::size_t at = 0; at <= text.size(); ++at) {
            ASSERT_EQ(
                other(buffer.data() + at, text.size() - at), plain(buffer.data() + at, text.size() - at))
                << name << " at offset " << at;
            // Cut anywhere: the bytes after the end, which no path may use, are the rest of the text.
            const std::size_t cut = (at * 7919) % (text.size() - at + 1);
            ASSERT_EQ(other(buffer.data() + at, cut), plain(buffer.data() + at, cut))
                << name << " at offset " << at << " with " << cut << " bytes";
            const std::size_t max = 1 + at % std::size(expected);
            const std::size_t count = plainMany(buffer.data() + at, text.size() - at, expected, max);
            ASSERT_EQ(otherMany(buffer.data() + at, text.size() - at, got, max), count)
                << name << " at offset " << at;
            for (std::size_t i = 0; i < count; ++i)
                ASSERT_EQ(got[i], expected[i]) << name << " at offset " << at << ", piece " << i;
        }
    }

    // The whole stream through TextModeFile::Next with `path` and with the plain loop, and through Gets.
    static void ExpectSamePieces(const Input &input, Path path)
    {
        TextModeFile plain, other, copied;
        plain.UseScan(PieceScan::For(Path::Plain));
        other.UseScan(PieceScan::For(path));
        other.Attach(input.stream.Open());
        plain.Attach(input.stream.Open());
        copied.Attach(input.stream.Open());
        char buffer[PieceScan::PieceLimit + 1];
        for (std::size_t count = 0;; ++count) {
            TextModeFile::Piece expected, got;
            const bool more = plain.Next(expected);
            ASSERT_EQ(other.Next(got), more) << input.name << " piece " << count;
            const int length = copied.Gets(buffer, sizeof buffer);
            ASSERT_EQ(length, more ? static_cast<int>(expected.bytes.size()) : -1)
                << input.name << " piece " << count;
            ASSERT_EQ(other.Eof(), plain.Eof()) << input.name << " piece " << count;
            ASSERT_EQ(copied.Eof(), plain.Eof()) << input.name << " piece " << count;
            if (!more)
                break;
            ASSERT_EQ(got.bytes, expected.bytes) << input.name << " piece " << count;
            ASSERT_EQ(got.bytes, std::string_view(buffer, static_cast<std::size_t>(length)))
                << input.name << " piece " << count;
            ASSERT_EQ(got.scan, expected.scan) << input.name << " piece " << count;
        }
    }
};

// The whole of an input's stream.
std::string AllBytes(const Input &input)
{
    const auto source = input.stream.Open();
    std::string bytes;
    char buffer[4096];
    int error = 0;
    for (std::ptrdiff_t got; (got = source->Read(buffer, sizeof buffer, error)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(got));
    return bytes;
}

TEST_P(ScanPathsAgree, OnTheFuzzCorpus)
{
    for (const Input &input : CorpusInputs()) {
        ExpectSameAtEveryOffset(input.name, AllBytes(input), GetParam());
        ExpectSamePieces(input, GetParam());
    }
}

TEST_P(ScanPathsAgree, OnGeneratedHostileFiles)
{
    for (const Input &input : GeneratedInputs()) {
        if (input.stream.Size() <= 8192)
            ExpectSameAtEveryOffset(input.name, AllBytes(input), GetParam());
        ExpectSamePieces(input, GetParam());
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, ScanPathsAgree, testing::ValuesIn(VectorPaths()),
    [](const auto &info) { return std::string(PieceScan::Name(info.param)); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ScanPathsAgree);

} // namespace
