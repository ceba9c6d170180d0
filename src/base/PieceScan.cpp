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
};

// The piece logic over the masks of consecutive 64-byte windows, shared by the vector paths. Plain code,
// so that it inlines into the functions compiled for a wider instruction set.
class Cutter {
public:
    Cutter(const char *data, std::size_t available)
        : m_data(data)
        , m_limit(std::min(available, PieceLimit))
    { }

    bool Wants(std::size_t base) const { return base < m_limit; }

    // Takes the window at `base`; true when the piece ends in it.
    bool Take(std::size_t base, const Masks &m)
    {
        const std::size_t n = std::min<std::size_t>(64, m_limit - base);
        std::uint64_t inPiece = n == 64 ? ~std::uint64_t {0} : (std::uint64_t {1} << n) - 1;
        const std::uint64_t lf = m.lf & inPiece;
        if (lf)
            inPiece &= lf ^ (lf - 1); // up to and including the first LF
        std::uint64_t use = 0;
        if (!m_zeroSeen) {
            if (const std::uint64_t zero = m.zero & inPiece) {
                use = (zero & (0 - zero)) - 1;
                m_zeroSeen = true;
                m_piece.usable = static_cast<std::uint8_t>(base + std::countr_zero(zero));
            } else {
                use = inPiece;
            }
        }
        if (use) {
            Mark(m_piece.ampersand, m.ampersand & use, base);
            Mark(m_piece.hash, m.hash & use, base);
            Mark(m_piece.dollar, m.dollar & use, base);
            // A "#" followed by a usable "5"; the "5" may lie in the next window.
            const std::uint64_t next = m_zeroSeen ? use >> 1 : ~std::uint64_t {0};
            for (std::uint64_t h = m.hash & use & next; h && !m_piece.hashFive; h &= h - 1) {
                const std::size_t at = base + static_cast<std::size_t>(std::countr_zero(h)) + 1;
                m_piece.hashFive = at < m_limit && m_data[at] == '5';
            }
            if (const std::uint64_t solid = ~m.trimmed & use) {
                if (!m_solidSeen)
                    m_piece.trimBegin = static_cast<std::uint8_t>(base + std::countr_zero(solid));
                m_solidSeen = true;
                m_piece.trimEnd = static_cast<std::uint8_t>(base + 64 - std::countl_zero(solid));
            }
        }
        if (lf) {
            m_length = base + static_cast<std::size_t>(std::countr_zero(lf)) + 1;
            m_piece.endsWithLf = true;
            return true;
        }
        m_length = base + n;
        return false;
    }

    Piece Finish()
    {
        m_piece.length = static_cast<std::uint8_t>(m_length);
        if (!m_zeroSeen)
            m_piece.usable = m_piece.length;
        return m_piece;
    }

private:
    static void Mark(std::int16_t &first, std::uint64_t bits, std::size_t base)
    {
        if (first < 0 && bits)
            first = static_cast<std::int16_t>(base + std::countr_zero(bits));
    }

    Piece m_piece;
    const char *m_data;
    std::size_t m_limit;
    std::size_t m_length = 0;
    bool m_zeroSeen = false;
    bool m_solidSeen = false;
};

// The masks of `windows` consecutive 64-byte windows from `data`.
using MaskFunction = void (*)(const char *data, std::size_t windows, Masks *out);

// Pieces cut from the masks of aligned windows, each window's masks built once; a piece of more than 64
// bytes is left to `single`.
template <MaskFunction MaskWindows, ScanFunction Single>
std::size_t ScanManyWith(const char *data, std::size_t available, Piece *out, std::size_t max)
{
    constexpr std::size_t Block = 32; // windows whose masks are built at a time
    Masks masks[Block + 1];
    std::size_t count = 0;
    std::size_t base = 0; // offset of masks[0]
    std::size_t built = 0; // windows in masks
    for (std::size_t at = 0; count < max && at < available;) {
        // A piece's first 64 bytes lie in the window of its start and the one after it.
        if (at < base || at + 64 >= base + 64 * built) {
            base = at - at % 64;
            const std::size_t windows = std::min(Block + 1, (available - base + 63) / 64);
            MaskWindows(data + base, windows, masks);
            for (std::size_t i = windows; i <= Block; ++i)
                masks[i] = {};
            built = Block + 1;
        }
        const std::size_t shift = (at - base) % 64;
        const Masks &first = masks[(at - base) / 64];
        const Masks &second = masks[(at - base) / 64 + 1];
        auto from = [shift](std::uint64_t a, std::uint64_t b) {
            return shift ? a >> shift | b << (64 - shift) : a;
        };
        const std::size_t limit = std::min(available - at, PieceLimit);
        const std::size_t n = std::min<std::size_t>(64, limit);
        const std::uint64_t inPiece = n == 64 ? ~std::uint64_t {0} : (std::uint64_t {1} << n) - 1;
        const std::uint64_t lf = from(first.lf, second.lf) & inPiece;
        if (!lf) {
            if (limit <= 64)
                break; // cut short by the end of the bytes
            const Piece piece = Single(data + at, available - at);
            if (CutShort(piece))
                break;
            out[count++] = piece;
            at += piece.length;
            continue;
        }
        Piece piece;
        piece.length = static_cast<std::uint8_t>(std::countr_zero(lf) + 1);
        piece.endsWithLf = true;
        const std::uint64_t inLine = lf ^ (lf - 1);
        const std::uint64_t zero = from(first.zero, second.zero) & inLine;
        const std::uint64_t use = zero ? (zero & (0 - zero)) - 1 : inLine;
        piece.usable = zero ? static_cast<std::uint8_t>(std::countr_zero(zero)) : piece.length;
        auto mark = [use](std::uint64_t bits) {
            bits &= use;
            return bits ? static_cast<std::int16_t>(std::countr_zero(bits)) : std::int16_t {-1};
        };
        piece.ampersand = mark(from(first.ampersand, second.ampersand));
        const std::uint64_t hashes = from(first.hash, second.hash) & use & (use >> 1);
        piece.hash = mark(from(first.hash, second.hash));
        piece.dollar = mark(from(first.dollar, second.dollar));
        for (std::uint64_t h = hashes; h && !piece.hashFive; h &= h - 1)
            piece.hashFive = data[at + static_cast<std::size_t>(std::countr_zero(h)) + 1] == '5';
        if (const std::uint64_t solid = ~from(first.trimmed, second.trimmed) & use) {
            piece.trimBegin = static_cast<std::uint8_t>(std::countr_zero(solid));
            piece.trimEnd = static_cast<std::uint8_t>(64 - std::countl_zero(solid));
        }
        out[count++] = piece;
        at += piece.length;
    }
    return count;
}

#ifdef TESTMARK_X86

inline Masks LoadSse2(const char *data)
{
    __m128i v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + 16 * i));
    auto equal = [&](char c) {
        const __m128i wanted = _mm_set1_epi8(c);
        std::uint64_t bits = 0;
        for (int i = 0; i < 4; ++i) {
            const auto lane = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v[i], wanted)));
            bits |= std::uint64_t {lane} << (16 * i);
        }
        return bits;
    };
    const __m128i space = _mm_set1_epi8(0x20);
    std::uint64_t trimmed = 0;
    for (int i = 0; i < 4; ++i) {
        // Unsigned "at most 0x20": the minimum with 0x20 is the byte itself.
        const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(v[i], space), v[i]);
        trimmed |= std::uint64_t {static_cast<std::uint16_t>(_mm_movemask_epi8(low))} << (16 * i);
    }
    return {equal('\n'), equal('\0'), equal('&'), equal('#'), equal('$'), trimmed};
}

void MaskSse2(const char *data, std::size_t windows, Masks *out)
{
    for (std::size_t i = 0; i < windows; ++i)
        out[i] = LoadSse2(data + 64 * i);
}

Piece ScanSse2(const char *data, std::size_t available)
{
    Cutter cutter(data, available);
    for (std::size_t base = 0; cutter.Wants(base); base += 64) {
        if (cutter.Take(base, LoadSse2(data + base)))
            break;
    }
    return cutter.Finish();
}

// Lambdas do not take the target of the function around them, hence small functions.
__attribute__((target("avx2"))) inline std::uint64_t Bits(__m256i low, __m256i high)
{
    return std::uint64_t {static_cast<std::uint32_t>(_mm256_movemask_epi8(low))}
    | std::uint64_t {static_cast<std::uint32_t>(_mm256_movemask_epi8(high))} << 32;
}

__attribute__((target("avx2"))) inline std::uint64_t Equal(__m256i low, __m256i high, char c)
{
    const __m256i wanted = _mm256_set1_epi8(c);
    return Bits(_mm256_cmpeq_epi8(low, wanted), _mm256_cmpeq_epi8(high, wanted));
}

__attribute__((target("avx2"))) inline Masks LoadAvx2(const char *data)
{
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + 32));
    const __m256i space = _mm256_set1_epi8(0x20);
    const std::uint64_t trimmed = Bits(_mm256_cmpeq_epi8(_mm256_min_epu8(low, space), low),
        _mm256_cmpeq_epi8(_mm256_min_epu8(high, space), high));
    return {Equal(low, high, '\n'), Equal(low, high, '\0'), Equal(low, high, '&'), Equal(low, high, '#'),
        Equal(low, high, '$'), trimmed};
}

__attribute__((target("avx2"))) void MaskAvx2(const char *data, std::size_t windows, Masks *out)
{
    for (std::size_t i = 0; i < windows; ++i)
        out[i] = LoadAvx2(data + 64 * i);
}

__attribute__((target("avx2"))) Piece ScanAvx2(const char *data, std::size_t available)
{
    Cutter cutter(data, available);
    for (std::size_t base = 0; cutter.Wants(base); base += 64) {
        if (cutter.Take(base, LoadAvx2(data + base)))
            break;
    }
    return cutter.Finish();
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

__attribute__((target("avx2"))) std::size_t DropAvx2(char *to, const char *from, std::size_t size)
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
        return __builtin_cpu_supports("avx2");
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
        return {Path::Avx2, ScanAvx2, ScanManyWith<MaskAvx2, ScanAvx2>, DropAvx2};
    if (path == Path::Sse2 && Available(path))
        return {Path::Sse2, ScanSse2, ScanManyWith<MaskSse2, ScanSse2>, DropSse2};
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
