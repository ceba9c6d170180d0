// Arbitrary bytes as a test file, through the reader's byte rules alone, against the independent model of the
// rules from the test suite: the text-mode stream drops the CR bytes, ends at the Ctrl-Z and cuts and
// classifies the pieces on one of the scanning paths, and the ASCII runs of the checker's look at the
// encoding are found on the same path. No widgets and no file on disk, so that the rules get millions of
// inputs where the whole-test target (ReaderFuzz) gets thousands.

#include "ReaderModel.h"
#include "base/AsciiScan.h"
#include "base/PieceScan.h"
#include "base/TextModeFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using PieceScan::Path;

// Stops the run with the input saved by libFuzzer as a crash.
void Require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "byte rules differ from the model: %s\n", what);
        std::abort();
    }
}

bool IsTrimmed(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

// What the model says of one piece. Places are offsets into the piece.
struct Expected {
    std::string_view bytes;
    bool setsEnd = false;
    std::size_t usable = 0; // bytes before the first zero byte
    bool blank = false;
    std::size_t lineBegin = 0; // the trimmed usable bytes: [lineBegin, lineEnd), both 0 when none is left
    std::size_t lineEnd = 0;
    int ampersand = -1; // the first "&", "#" and "$" of the trimmed bytes
    int hash = -1;
    int dollar = -1;
    bool hashFive = false;

    explicit Expected(const ReaderModel::Piece &piece)
        : bytes(piece.bytes)
        , setsEnd(piece.setsEnd)
        , usable(bytes.size())
    {
        // One walk over the piece for what the model's rule implies; the trimmed line is the model's own.
        const std::string_view line = ReaderModel::LineOf(bytes);
        if (!line.empty()) {
            lineBegin = static_cast<std::size_t>(line.data() - bytes.data());
            lineEnd = lineBegin + line.size();
        }
        blank = true;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const char c = bytes[i];
            blank = blank && IsTrimmed(c);
            if (c == '\0' && usable == bytes.size())
                usable = i;
            if (i < lineBegin || i >= lineEnd)
                continue;
            int *const first = c == '&' ? &ampersand : c == '#' ? &hash : c == '$' ? &dollar : nullptr;
            if (first && *first < 0)
                *first = static_cast<int>(i);
            hashFive = hashFive || (c == '#' && i + 1 < lineEnd && bytes[i + 1] == '5');
        }
    }
};

// One piece as the stream gave it, with its scan, against the model's piece.
void ComparePiece(std::string_view bytes, const PieceScan::Piece &scan, const Expected &expected)
{
    Require(bytes == expected.bytes, "the piece's bytes");
    Require(scan.length == bytes.size(), "the length");
    Require(scan.endsWithLf == (!bytes.empty() && bytes.back() == '\n'), "the LF");
    Require(scan.usable == expected.usable, "the bytes before a zero byte");
    Require(scan.blank == expected.blank, "the blank flag");
    Require(scan.trimBegin == expected.lineBegin && scan.trimEnd == expected.lineEnd, "the trimmed bytes");
    Require(scan.ampersand == expected.ampersand, "the first &");
    Require(scan.hash == expected.hash, "the first #");
    Require(scan.dollar == expected.dollar, "the first $");
    Require(scan.hashFive == expected.hashFive, "the #5 flag");
}

// The input as the file the stream reads, through the stream's own seam for where bytes come from. A read
// gets all that is left, as a read of a short regular file does.
class MemorySource final : public TextModeFile::Source {
public:
    explicit MemorySource(std::string_view bytes)
        : m_bytes(bytes)
    { }
    std::ptrdiff_t Read(char *buffer, std::size_t size, int &) override
    {
        const std::size_t count = std::min(size, m_bytes.size() - m_at);
        std::memcpy(buffer, m_bytes.data() + m_at, count);
        m_at += count;
        return static_cast<std::ptrdiff_t>(count);
    }

    // The stream owns its source and deletes it on Close. One input is read at a time, so one source lives
    // at a time, in a place of its own: an allocation per input would cost more under the address sanitizer
    // than the checks of a short input, and would churn its quarantine.
    static void *operator new(std::size_t size)
    {
        Require(!s_taken && size <= sizeof s_place, "one source at a time");
        s_taken = true;
        return s_place;
    }
    static void operator delete(void *place) noexcept
    {
        Require(place == s_place, "the source's place");
        s_taken = false;
    }

private:
    std::string_view m_bytes;
    std::size_t m_at = 0;

    alignas(std::max_align_t) static inline unsigned char s_place[64];
    static inline bool s_taken = false;
};

// The stream with an observer of its reads, which sees the bytes as they lie in the file, before the
// translation and the Ctrl-Z. Made once: the stream's buffers are large and stay allocated between inputs.
struct ObservedStream {
    TextModeFile stream;
    std::string_view file; // the current input's bytes
    std::size_t observed = 0; // how many of them the observer was told of

    ObservedStream()
    {
        stream.ObserveReads([this](std::string_view bytes, int error) {
            Require(error == 0, "a read error");
            Require(file.substr(observed, bytes.size()) == bytes, "the observed bytes");
            observed += bytes.size();
        });
    }
    ObservedStream(const ObservedStream &) = delete;
    ObservedStream &operator=(const ObservedStream &) = delete;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The first byte chooses the scanning path (among those this processor has), the rest is the file: the
    // fuzzer keeps the choice while it changes the file, so each path gets inputs of its own.
    if (size == 0)
        return 0;
    Path paths[3];
    std::size_t available = 0;
    for (Path path : {Path::Plain, Path::Sse2, Path::Avx2}) {
        if (PieceScan::Available(path))
            paths[available++] = path;
    }
    const Path path = paths[data[0] % available];
    ++data;
    --size;
    const std::string_view file(reinterpret_cast<const char *>(data), size);

    // What the model says of each piece of the translated bytes. Kept between inputs, like the stream below:
    // an allocation costs more under the address sanitizer than the rest of a short input.
    static std::string text;
    static std::vector<Expected> expected;
    text.clear();
    text.reserve(size);
    ReaderModel::Translate(file, text);
    expected.clear();
    for (std::size_t at = 0; at < text.size(); at += expected.back().bytes.size())
        expected.emplace_back(ReaderModel::PieceAt(text, at));

    // The stream: its reads, its CR bytes and Ctrl-Z, its pieces cut many at a time and the last one alone,
    // its end flag and its observer.
    static ObservedStream reading;
    TextModeFile &stream = reading.stream;
    reading.file = file;
    reading.observed = 0;
    stream.UseScan(PieceScan::For(path));
    stream.Attach(std::make_unique<MemorySource>(file));
    std::size_t at = 0;
    for (TextModeFile::Piece piece; stream.Next(piece); ++at) {
        Require(at < expected.size(), "more pieces");
        ComparePiece(piece.bytes, piece.scan, expected[at]);
        Require(stream.Eof() == expected[at].setsEnd, "the end flag after a piece");
    }
    Require(at == expected.size(), "fewer pieces");
    Require(stream.Eof(), "the end flag at the end");
    Require(reading.observed == size, "the observed length");
    stream.Close();

    // The run of ASCII bytes that the checker skips when it looks at the encoding.
    const auto high = std::find_if(
        file.begin(), file.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    Require(AsciiScan::For(path)(file.data(), size) == static_cast<std::size_t>(high - file.begin()),
        "the ASCII run");
    return 0;
}
