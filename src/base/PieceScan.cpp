#include "base/PieceScan.h"

#include <algorithm>
#include <bit>

#if defined(__x86_64__) // where SSE2 is the baseline
#include <immintrin.h>
#define TESTMARK_X86 1
#endif

namespace PieceScan {

namespace {

bool IsTrimmed(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

// The plain byte loop: the reference that every other path must match, and the path on any processor.
Piece ScanPlain(const char *data, std::size_t available)
{
    Piece piece;
    const std::size_t limit = std::min(available, PieceLimit);
    std::size_t length = 0;
    while (length < limit) {
        if (data[length++] == '\n') {
            piece.endsWithLf = true;
            break;
        }
    }
    piece.length = static_cast<std::uint8_t>(length);
    std::size_t usable = 0;
    while (usable < length && data[usable] != '\0')
        ++usable;
    piece.usable = static_cast<std::uint8_t>(usable);
    std::size_t begin = 0;
    while (begin < usable && IsTrimmed(data[begin]))
        ++begin;
    std::size_t end = usable;
    while (end > begin && IsTrimmed(data[end - 1]))
        --end;
    if (begin < end) {
        piece.trimBegin = static_cast<std::uint8_t>(begin);
        piece.trimEnd = static_cast<std::uint8_t>(end);
    }
    piece.blank = std::all_of(data, data + length, IsTrimmed);
    auto first = [&](char marker) {
        for (std::size_t i = 0; i < usable; ++i) {
            if (data[i] == marker)
                return static_cast<std::int16_t>(i);
        }
        return std::int16_t {-1};
    };
    piece.ampersand = first('&');
    piece.hash = first('#');
    piece.dollar = first('$');
    for (std::size_t i = 0; i + 1 < usable && !piece.hashFive; ++i)
        piece.hashFive = data[i] == '#' && data[i + 1] == '5';
    return piece;
}

// A piece that more bytes could still make longer.
bool CutShort(const Piece &piece)
{
    return !piece.endsWithLf && piece.length < PieceLimit;
}

std::size_t ScanManyPlain(const char *data, std::size_t available, Piece *out, std::size_t max)
{
    std::size_t count = 0;
    for (std::size_t at = 0; count < max && at < available;) {
        const Piece piece = ScanPlain(data + at, available - at);
        if (CutShort(piece))
            break;
        out[count++] = piece;
        at += piece.length;
    }
    return count;
}

std::size_t DropPlain(char *to, const char *from, std::size_t size)
{
    char *out = to;
    for (std::size_t i = 0; i < size; ++i) {
        *out = from[i];
        out += from[i] != '\r';
    }
    return static_cast<std::size_t>(out - to);
}

// Bit i of each mask stands for byte i of a 64-byte window.
struct Masks {
    std::uint64_t lf, zero, ampersand, hash, dollar, trimmed;
    std::uint64_t hashFive; // a "#" whose next byte is a "5"; for bit 63 that byte is the next window's first
};

// The masks of `windows` consecutive 64-byte windows from `data`.
using MaskFunction = void (*)(const char *data, std::size_t windows, Masks *out);

// The bits from `from` up to but excluding `to`, for from < to <= 64.
inline std::uint64_t Span(std::size_t from, std::size_t to)
{
    const std::uint64_t below = to == 64 ? ~std::uint64_t {0} : (std::uint64_t {1} << to) - 1;
    return below & (~std::uint64_t {0} << from);
}

// The piece that the bits of `range` hold in `m`, from bit `from` to its LF, when it has no zero byte. Built
// without branches on its bytes, which the processor could not foresee.
inline Piece Whole(const Masks &m, std::uint64_t range, int from)
{
    const auto first = [from](std::uint64_t bits) {
        return bits ? static_cast<std::int16_t>(std::countr_zero(bits) - from) : std::int16_t {-1};
    };
    Piece piece;
    piece.length = static_cast<std::uint8_t>(64 - std::countl_zero(range) - from);
    piece.usable = piece.length;
    piece.ampersand = first(m.ampersand & range);
    piece.hash = first(m.hash & range);
    piece.dollar = first(m.dollar & range);
    piece.hashFive = (m.hashFive & range) != 0; // the top bit of the range is the LF, never a "#"
    piece.endsWithLf = true;
    const std::uint64_t solid = ~m.trimmed & range;
    const int solidBegin = std::countr_zero(solid) - from;
    const int solidEnd = 64 - std::countl_zero(solid) - from;
    piece.trimBegin = solid ? static_cast<std::uint8_t>(solidBegin) : 0;
    piece.trimEnd = solid ? static_cast<std::uint8_t>(solidEnd) : 0;
    piece.blank = solid == 0;
    return piece;
}

// Cuts pieces from the masks of consecutive windows, each window's masks built once and walked once: a
// piece that a window holds whole costs a few bit operations, without shifting any mask. Plain code, inlined
// into the functions compiled for each instruction set. With `takeShort` a piece that the end of the bytes
// cuts short is handed out too (the single-piece scan), else cutting stops before it.
template <MaskFunction MaskWindows>
[[gnu::always_inline]] inline std::size_t Cut(
    const char *data, std::size_t available, Piece *out, std::size_t max, bool takeShort)
{
    constexpr std::size_t Block = 16; // windows whose masks are built at a time
    Masks masks[Block];
    std::size_t count = 0;
    std::size_t start = 0; // first byte of the piece being cut
    Piece piece;
    bool zeroSeen = false;
    bool solidSeen = false;
    std::size_t base = 0; // first byte of the window
    while (count < max && base < available) {
        // Enough windows for the pieces still wanted, however long they are.
        const std::size_t wanted = std::min(available, start + (max - count) * PieceLimit) - base;
        const std::size_t windows = std::min(Block, (wanted + 63) / 64);
        MaskWindows(data + base, windows, masks);
        for (std::size_t w = 0; w < windows && count < max; ++w, base += 64) {
            const Masks &m = masks[w];
            const std::size_t inWindow = std::min<std::size_t>(64, available - base);
            while (count < max) {
                if (start >= base && start - base < inWindow) {
                    // The common pieces: whole in this window, without a zero byte. One LF bit after the
                    // other, each built without branches on its bytes, which the processor could not foresee.
                    std::size_t from = start - base;
                    std::uint64_t lfs = m.lf & Span(from, inWindow);
                    for (; lfs && count < max; lfs &= lfs - 1) {
                        const std::uint64_t range = (lfs ^ (lfs - 1)) & ~std::uint64_t {0} << from;
                        if (m.zero & range)
                            break;
                        out[count++] = Whole(m, range, static_cast<int>(from));
                        from = static_cast<std::size_t>(std::countr_zero(lfs)) + 1;
                    }
                    // A piece that goes on into the next window and ends there: the same on the masks of both
                    // windows joined at its start.
                    if (from > 0 && from < 64 && count < max && w + 1 < windows && !(m.lf >> from)) {
                        const Masks &n = masks[w + 1];
                        const auto join = [from](std::uint64_t low, std::uint64_t high) {
                            return low >> from | high << (64 - from);
                        };
                        const Masks joined {join(m.lf, n.lf), join(m.zero, n.zero),
                            join(m.ampersand, n.ampersand), join(m.hash, n.hash), join(m.dollar, n.dollar),
                            join(m.trimmed, n.trimmed), join(m.hashFive, n.hashFive)};
                        const std::size_t valid = std::min<std::size_t>(64, available - base - from);
                        const std::uint64_t lf = joined.lf & Span(0, valid);
                        const std::uint64_t range = lf ^ (lf - 1);
                        if (lf && !(joined.zero & range)) {
                            out[count++] = Whole(joined, range, 0);
                            from += static_cast<std::size_t>(std::countr_zero(lf)) + 1;
                        }
                    }
                    start = base + from;
                }
                // The rest, byte work on the masks: a piece with a zero byte, one that began in an earlier
                // window or goes on past the next, the end of the bytes.
                const std::size_t from = start > base ? start - base : 0;
                if (from >= inWindow || count == max)
                    break;
                const std::size_t limit = start + PieceLimit - base; // one past the piece's last byte
                const std::size_t to = std::min(inWindow, limit);
                std::uint64_t range = Span(from, to);
                const std::uint64_t lf = m.lf & range;
                if (lf)
                    range &= lf ^ (lf - 1); // up to and including the first LF
                const auto offset = [&](std::uint64_t bits) {
                    return base + static_cast<std::size_t>(std::countr_zero(bits)) - start;
                };
                if (~m.trimmed & range)
                    piece.blank = false;
                if (!zeroSeen) {
                    std::uint64_t use = range;
                    if (const std::uint64_t zero = m.zero & range) {
                        use &= (zero & (0 - zero)) - 1;
                        zeroSeen = true;
                        piece.usable = static_cast<std::uint8_t>(offset(zero));
                    }
                    if (use) {
                        if (piece.ampersand < 0 && (m.ampersand & use))
                            piece.ampersand = static_cast<std::int16_t>(offset(m.ampersand & use));
                        if (piece.hash < 0 && (m.hash & use))
                            piece.hash = static_cast<std::int16_t>(offset(m.hash & use));
                        if (piece.dollar < 0 && (m.dollar & use))
                            piece.dollar = static_cast<std::int16_t>(offset(m.dollar & use));
                        // The "5" must belong to the piece as well: the next bit of the range, or the next
                        // window's first byte when the piece goes on there.
                        const bool goesOn = !lf && to == 64 && limit > 64 && available > base + 64;
                        const std::uint64_t fiveIn = range >> 1 | (goesOn ? std::uint64_t {1} << 63 : 0);
                        piece.hashFive |= (m.hashFive & use & fiveIn) != 0;
                        if (const std::uint64_t solid = ~m.trimmed & use) {
                            if (!solidSeen)
                                piece.trimBegin = static_cast<std::uint8_t>(offset(solid));
                            solidSeen = true;
                            piece.trimEnd
                                = static_cast<std::uint8_t>(base + 64 - std::countl_zero(solid) - start);
                        }
                    }
                }
                if (!lf && to != limit)
                    break; // the piece goes on in the next window, or the bytes end
                const std::size_t end
                    = lf ? base + static_cast<std::size_t>(std::countr_zero(lf)) + 1 : base + to;
                piece.length = static_cast<std::uint8_t>(end - start);
                piece.endsWithLf = lf != 0;
                if (!zeroSeen)
                    piece.usable = piece.length;
                out[count++] = piece;
                piece = {};
                zeroSeen = solidSeen = false;
                start = end;
            }
        }
    }
    if (takeShort && count < max && start < available) {
        piece.length = static_cast<std::uint8_t>(available - start);
        if (!zeroSeen)
            piece.usable = piece.length;
        out[count++] = piece;
    }
    return count;
}

#ifdef TESTMARK_X86

inline Masks LoadSse2(const char *data)
{
    __m128i v[4];
    __m128i next[4]; // the same bytes one further on, for the byte after each "#"
    for (int i = 0; i < 4; ++i) {
        v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + 16 * i));
        next[i] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + 16 * i + 1));
    }
    const auto bits = [](int lane, __m128i found) {
        return std::uint64_t {static_cast<std::uint16_t>(_mm_movemask_epi8(found))} << (16 * lane);
    };
    const auto equal = [&](char c) {
        const __m128i wanted = _mm_set1_epi8(c);
        std::uint64_t found = 0;
        for (int i = 0; i < 4; ++i)
            found |= bits(i, _mm_cmpeq_epi8(v[i], wanted));
        return found;
    };
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i hash = _mm_set1_epi8('#');
    const __m128i five = _mm_set1_epi8('5');
    std::uint64_t trimmed = 0;
    std::uint64_t hashFive = 0;
    for (int i = 0; i < 4; ++i) {
        // Unsigned "at most 0x20": the minimum with 0x20 is the byte itself.
        trimmed |= bits(i, _mm_cmpeq_epi8(_mm_min_epu8(v[i], space), v[i]));
        hashFive |= bits(i, _mm_and_si128(_mm_cmpeq_epi8(v[i], hash), _mm_cmpeq_epi8(next[i], five)));
    }
    return {equal('\n'), equal('\0'), equal('&'), equal('#'), equal('$'), trimmed, hashFive};
}

void MaskSse2(const char *data, std::size_t windows, Masks *out)
{
    for (std::size_t i = 0; i < windows; ++i)
        out[i] = LoadSse2(data + 64 * i);
}

Piece ScanSse2(const char *data, std::size_t available)
{
    Piece piece;
    Cut<MaskSse2>(data, available, &piece, 1, true);
    return piece;
}

std::size_t ManySse2(const char *data, std::size_t available, Piece *out, std::size_t max)
{
    return Cut<MaskSse2>(data, available, out, max, false);
}

// Lambdas do not take the target of the function around them, hence small functions. Every processor with
// AVX2 has BMI1 and BMI2 as well, which the bit work of the cutting uses.
#define TESTMARK_AVX2 __attribute__((target("avx2,bmi,bmi2")))

TESTMARK_AVX2 inline std::uint64_t Bits(__m256i low, __m256i high)
{
    return std::uint64_t {static_cast<std::uint32_t>(_mm256_movemask_epi8(low))}
    | std::uint64_t {static_cast<std::uint32_t>(_mm256_movemask_epi8(high))} << 32;
}

TESTMARK_AVX2 inline std::uint64_t Equal(__m256i low, __m256i high, char c)
{
    const __m256i wanted = _mm256_set1_epi8(c);
    return Bits(_mm256_cmpeq_epi8(low, wanted), _mm256_cmpeq_epi8(high, wanted));
}

TESTMARK_AVX2 inline __m256i Load(const char *at)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at));
}

TESTMARK_AVX2 inline Masks LoadAvx2(const char *data)
{
    const __m256i low = Load(data);
    const __m256i high = Load(data + 32);
    const __m256i space = _mm256_set1_epi8(0x20);
    const __m256i hash = _mm256_set1_epi8('#');
    const __m256i five = _mm256_set1_epi8('5');
    const std::uint64_t trimmed = Bits(_mm256_cmpeq_epi8(_mm256_min_epu8(low, space), low),
        _mm256_cmpeq_epi8(_mm256_min_epu8(high, space), high));
    const std::uint64_t hashFive
        = Bits(_mm256_and_si256(_mm256_cmpeq_epi8(low, hash), _mm256_cmpeq_epi8(Load(data + 1), five)),
            _mm256_and_si256(_mm256_cmpeq_epi8(high, hash), _mm256_cmpeq_epi8(Load(data + 33), five)));
    return {Equal(low, high, '\n'), Equal(low, high, '\0'), Equal(low, high, '&'), Equal(low, high, '#'),
        Equal(low, high, '$'), trimmed, hashFive};
}

TESTMARK_AVX2 void MaskAvx2(const char *data, std::size_t windows, Masks *out)
{
    for (std::size_t i = 0; i < windows; ++i)
        out[i] = LoadAvx2(data + 64 * i);
}

TESTMARK_AVX2 Piece ScanAvx2(const char *data, std::size_t available)
{
    Piece piece;
    Cut<MaskAvx2>(data, available, &piece, 1, true);
    return piece;
}

TESTMARK_AVX2 std::size_t ManyAvx2(const char *data, std::size_t available, Piece *out, std::size_t max)
{
    return Cut<MaskAvx2>(data, available, out, max, false);
}

// Each run between two CR bytes is copied with one full-width store; the next run's store overwrites
// what the previous one wrote past its end, which is why both areas carry Padding.
std::size_t DropSse2(char *to, const char *from, std::size_t size)
{
    char *out = to;
    const __m128i cr = _mm_set1_epi8('\r');
    for (std::size_t at = 0; at < size; at += 16) {
        const std::size_t n = std::min<std::size_t>(16, size - at);
        const char *block = from + at;
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(block));
        auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)));
        bits &= n == 16 ? 0xFFFFu : (1u << n) - 1;
        if (!bits) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), v);
            out += n;
            continue;
        }
        std::size_t start = 0;
        for (; bits; bits &= bits - 1) {
            const auto at = static_cast<std::size_t>(std::countr_zero(bits));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out),
                _mm_loadu_si128(reinterpret_cast<const __m128i *>(block + start)));
            out += at - start;
            start = at + 1;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out),
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(block + start)));
        out += n - start;
    }
    return static_cast<std::size_t>(out - to);
}

TESTMARK_AVX2 std::size_t DropAvx2(char *to, const char *from, std::size_t size)
{
    char *out = to;
    const __m256i cr = _mm256_set1_epi8('\r');
    for (std::size_t at = 0; at < size; at += 32) {
        const std::size_t n = std::min<std::size_t>(32, size - at);
        const char *block = from + at;
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(block));
        auto bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, cr)));
        if (n < 32)
            bits &= (1u << n) - 1;
        if (!bits) {
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), v);
            out += n;
            continue;
        }
        std::size_t start = 0;
        for (; bits; bits &= bits - 1) {
            const auto at = static_cast<std::size_t>(std::countr_zero(bits));
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(out),
                _mm256_loadu_si256(reinterpret_cast<const __m256i *>(block + start)));
            out += at - start;
            start = at + 1;
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out),
            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(block + start)));
        out += n - start;
    }
    return static_cast<std::size_t>(out - to);
}

#endif

} // namespace

bool Available(Path path)
{
    switch (path) {
    case Path::Plain:
        return true;
#ifdef TESTMARK_X86
    case Path::Sse2:
        return __builtin_cpu_supports("sse2");
    case Path::Avx2:
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi")
            && __builtin_cpu_supports("bmi2");
#else
    case Path::Sse2:
    case Path::Avx2:
        return false;
#endif
    }
    return false;
}

Functions For(Path path)
{
#ifdef TESTMARK_X86
    if (path == Path::Avx2 && Available(path))
        return {Path::Avx2, ScanAvx2, ManyAvx2, DropAvx2};
    if (path == Path::Sse2 && Available(path))
        return {Path::Sse2, ScanSse2, ManySse2, DropSse2};
#endif
    return {Path::Plain, ScanPlain, ScanManyPlain, DropPlain};
}

const Functions &Best()
{
    static const Functions best = For(Available(Path::Avx2) ? Path::Avx2
            : Available(Path::Sse2)                         ? Path::Sse2
                                                            : Path::Plain);
    return best;
}

std::string_view Name(Path path)
{
    switch (path) {
    case Path::Plain:
        return "plain";
    case Path::Sse2:
        return "sse2";
    case Path::Avx2:
        return "avx2";
    }
    return "?";
}

} // namespace PieceScan
