#pragma once

#include "base/AnsiString.h"

#include <array>
#include <cstddef>
#include <cstdint>

class QString;

// Windows-1251, the code page of every text the program holds. Conversion to and from the display's
// Unicode happens only where text meets a widget (ToDisplay, FromDisplay); everything else keeps bytes.
namespace Win1251 {

// Unicode code points of the bytes 0x80..0xFF. 0x98 has no character; it is shown as U+0098 so that
// the byte survives a round trip unchanged.
inline constexpr std::array<char16_t, 128> HighHalf = {
    u'\u0402', u'\u0403', u'\u201A', u'\u0453', u'\u201E', u'\u2026', u'\u2020', u'\u2021', // 80
    u'\u20AC', u'\u2030', u'\u0409', u'\u2039', u'\u040A', u'\u040C', u'\u040B', u'\u040F', // 88
    u'\u0452', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014', // 90
    u'\u0098', u'\u2122', u'\u0459', u'\u203A', u'\u045A', u'\u045C', u'\u045B', u'\u045F', // 98
    u'\u00A0', u'\u040E', u'\u045E', u'\u0408', u'\u00A4', u'\u0490', u'\u00A6', u'\u00A7', // A0
    u'\u0401', u'\u00A9', u'\u0404', u'\u00AB', u'\u00AC', u'\u00AD', u'\u00AE', u'\u0407', // A8
    u'\u00B0', u'\u00B1', u'\u0406', u'\u0456', u'\u0491', u'\u00B5', u'\u00B6', u'\u00B7', // B0
    u'\u0451', u'\u2116', u'\u0454', u'\u00BB', u'\u0458', u'\u0405', u'\u0455', u'\u0457', // B8
};

constexpr char16_t ToUnicode(unsigned char byte)
{
    if (byte < 0x80)
        return byte;
    if (byte >= 0xC0)
        return static_cast<char16_t>(0x0410 + (byte - 0xC0)); // А..я
    return HighHalf[byte - 0x80];
}

// The byte for a code point, or -1 when Windows-1251 has none.
constexpr int FromUnicode(char32_t code)
{
    if (code < 0x80)
        return static_cast<int>(code);
    if (code >= 0x0410 && code <= 0x044F)
        return static_cast<int>(0xC0 + (code - 0x0410));
    for (std::size_t i = 0; i < HighHalf.size(); ++i) {
        if (HighHalf[i] == code)
            return static_cast<int>(0x80 + i);
    }
    return -1;
}

QString ToDisplay(const AnsiString &text);

// A character that Windows-1251 cannot hold becomes "?" (never 0x1A, which would end a test file).
AnsiString FromDisplay(const QString &text);

// Compile-time conversion of a UTF-8 source literal, so that the program's Russian texts are written
// readably in the source and stored as Windows-1251 bytes.
template <std::size_t N> struct Utf8Literal {
    char bytes[N] {};
    consteval Utf8Literal(const char (&text)[N])
    {
        for (std::size_t i = 0; i < N; ++i)
            bytes[i] = text[i];
    }
};

template <std::size_t N> struct EncodedLiteral {
    char bytes[N] {};
    std::size_t length = 0;
};

template <std::size_t N> consteval EncodedLiteral<N> Encode(const Utf8Literal<N> &source)
{
    EncodedLiteral<N> out;
    std::size_t i = 0;
    while (i + 1 < N) { // the last byte is the terminating zero
        const auto lead = static_cast<unsigned char>(source.bytes[i]);
        char32_t code = 0;
        std::size_t extra = 0;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            code = lead & 0x1F;
            extra = 1;
        } else if ((lead & 0xF0) == 0xE0) {
            code = lead & 0x0F;
            extra = 2;
        } else {
            throw "literal holds a character outside Windows-1251";
        }
        for (std::size_t k = 1; k <= extra; ++k)
            code = (code << 6) | (static_cast<unsigned char>(source.bytes[i + k]) & 0x3F);
        const int byte = FromUnicode(code);
        if (byte < 0)
            throw "literal holds a character outside Windows-1251";
        out.bytes[out.length++] = static_cast<char>(byte);
        i += extra + 1;
    }
    return out;
}

template <Utf8Literal Source> inline constexpr auto Encoded = Encode(Source);

} // namespace Win1251

// "Ученик "_ansi: the Windows-1251 bytes of the literal.
template <Win1251::Utf8Literal Source> AnsiString operator""_ansi()
{
    return AnsiString(Win1251::Encoded<Source>.bytes, Win1251::Encoded<Source>.length);
}
