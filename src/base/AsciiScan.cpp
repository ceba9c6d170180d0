/*
 * Measures the ASCII run at the start of a buffer by testing the top bit of many bytes at once.
 * The vector versions take 64-byte blocks and leave a shorter tail to the plain version, so all of
 * them stay within the given size. For maps a path to one of them, and Best keeps the choice made
 * for the fastest path.
 */
#include "base/AsciiScan.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) // where SSE2 is the baseline
#include <immintrin.h>
#define TESTMARK_X86 1
#endif

namespace AsciiScan {

namespace {

constexpr std::uint64_t HighBits = 0x8080808080808080u;

// Eight bytes at a time, then byte by byte.
std::size_t RunPlain(const char *data, std::size_t size)
{
    std::size_t at = 0;
    for (; at + 8 <= size; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + at, 8);
        // The word only tells that a high byte is among the eight, whatever the byte order; the
        // loop below finds it. With 13 bytes and a high one at 10, the first word passes and the
        // byte loop goes from 8 to 10.
        if (word & HighBits)
            break;
    }
    while (at < size && static_cast<unsigned char>(data[at]) < 0x80)
        ++at;
    return at;
}

#ifdef TESTMARK_X86

// 64 bytes a step; the step that finds a high byte tells where it stands from the byte masks.
std::size_t RunSse2(const char *data, std::size_t size)
{
    std::size_t at = 0;
    for (; at + 64 <= size; at += 64) {
        const auto *block = reinterpret_cast<const __m128i *>(data + at);
        const __m128i a = _mm_loadu_si128(block);
        const __m128i b = _mm_loadu_si128(block + 1);
        const __m128i c = _mm_loadu_si128(block + 2);
        const __m128i d = _mm_loadu_si128(block + 3);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0)
            continue;
        // Each mask has 16 bits, shifted to its block's place, so bit 3 of b becomes bit 19, the
        // byte's offset. The value cannot be zero here, as the combined test found a high byte.
        const std::uint64_t high
            = static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(a)))
            | static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(b))) << 16
            | static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(c))) << 32
            | static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(d))) << 48;
        return at + static_cast<std::size_t>(std::countr_zero(high));
    }
    return at + RunPlain(data + at, size - at);
}

// The attribute allows AVX2 instructions in this function alone, so it may be called only after
// the processor has been checked, as For does.
__attribute__((target("avx2"))) std::size_t RunAvx2(const char *data, std::size_t size)
{
    std::size_t at = 0;
    for (; at + 64 <= size; at += 64) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + at));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + at + 32));
        if (_mm256_movemask_epi8(_mm256_or_si256(low, high)) == 0)
            continue;
        // Going through uint32_t keeps a set bit 31 from being sign-extended into the upper half,
        // which belongs to the second block.
        const std::uint64_t bits
            = static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(low)))
            | static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32;
        return at + static_cast<std::size_t>(std::countr_zero(bits));
    }
    return at + RunPlain(data + at, size - at);
}

#endif

} // namespace

Function For(PieceScan::Path path)
{
#ifdef TESTMARK_X86
    if (path == PieceScan::Path::Avx2 && PieceScan::Available(path))
        return RunAvx2;
    if (path == PieceScan::Path::Sse2 && PieceScan::Available(path))
        return RunSse2;
#endif
    (void)path;
    // A path that is not available, or not built for this processor, ends here too.
    return RunPlain;
}

Function Best()
{
    static const Function best = AsciiScan::For(PieceScan::Best().path);
    return best;
}

} // namespace AsciiScan
