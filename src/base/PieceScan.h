#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The byte work of the test file reader, in one place: cutting the next piece out of text that has
// already had its CR bytes removed and been cut at its Ctrl-Z, and classifying it in the same pass.
//
// A piece is the bytes up to and including the next LF, at most PieceLimit of them. Its usable text ends
// at its first zero byte. The scan reports where the first "&", "#" and "$" of the usable text stand,
// whether it holds "#5", and where its text starts and ends once the bytes 0x00 to 0x20 are trimmed from
// both ends; the reader needs nothing else to classify the piece and cut its question or option text. The
// checker also asks whether the whole piece is blank.
//
// There are several implementations of the same functions, chosen once at run time: a plain byte loop
// that runs everywhere, SSE2 (the x86-64 baseline) and AVX2 where the processor has it. The vector ones
// build bit masks of the interesting bytes over 64-byte windows and walk the windows once, cutting the
// pieces from the masks with portable code; all of them must give identical results, which the tests and
// the fuzz target check against the plain loop.
namespace PieceScan {

// Bytes a piece holds at most: the reader's 200-byte line buffer less its terminating zero byte.
inline constexpr std::size_t PieceLimit = 199;
static_assert(PieceLimit < 256);
// Bytes past the end of the data that the vector code may read (never use): buffers handed to Scan and
// DropCarriageReturns must be that much longer than their data.
inline constexpr std::size_t Padding = 64;

// Small, since the reader queues many of them: every offset fits in a byte, the flags share one. Twelve
// bytes, all of them members: a copy is then a word and a half-word, and reading a field of the copy back
// never takes bytes from two overlapping stores (which stalls the processor, once for every piece).
struct Piece {
    std::uint8_t length = 0; // bytes of the piece, its LF included
    std::uint8_t usable = 0; // bytes before its first zero byte (length when it has none)
    std::uint8_t trimBegin = 0; // the usable bytes without 0x00..0x20 at both ends: [trimBegin, trimEnd)
    std::uint8_t trimEnd = 0; // trimBegin == trimEnd when nothing is left
    std::int16_t ampersand = -1; // offset of the first "&" in the usable bytes; -1 when there is none
    std::int16_t hash = -1; // the same for "#"
    std::int16_t dollar = -1; // the same for "$"
    bool hashFive : 1 = false; // "#5" stands somewhere in the usable bytes
    bool endsWithLf : 1 = false; // the piece ends with an LF (else at the limit or at the end of the data)
    bool blank : 1 = true; // no byte of the whole piece is above 0x20, what follows a zero byte included
    std::uint8_t unused = 0;

    friend bool operator==(const Piece &, const Piece &) = default;
};
static_assert(sizeof(Piece) == 12);

// The piece that starts at `data`, among the `available` bytes there (more may follow later). With
// `available` 0 the piece is empty. `data` must be readable for `available` + Padding bytes.
using ScanFunction = Piece (*)(const char *data, std::size_t available);

// Cuts consecutive pieces from the `available` bytes at `data` into `out`, at most `max` of them, as
// repeated calls of ScanFunction would; the masks of each 64-byte window are built only once. Stops before
// a piece that the end of the bytes cuts short (no LF, fewer than PieceLimit bytes), since more bytes may
// complete it. Returns how many pieces it wrote. `data` must be readable for `available` + Padding bytes.
using ScanManyFunction
    = std::size_t (*)(const char *data, std::size_t available, Piece *out, std::size_t max);

// Copies `size` bytes from `from` to `to` without the CR bytes and returns how many were written. The
// areas must not overlap; both must be `size` + Padding bytes long.
using DropFunction = std::size_t (*)(char *to, const char *from, std::size_t size);

enum class Path { Plain, Sse2, Avx2 };

struct Functions {
    Path path;
    ScanFunction scan;
    ScanManyFunction many;
    DropFunction drop;
};

// Whether `path` can run on this processor; Plain always can.
bool Available(Path path);
// The functions of `path`, which must be available.
Functions For(Path path);
// The fastest available path, chosen at the first call.
const Functions &Best();

std::string_view Name(Path path);

} // namespace PieceScan
