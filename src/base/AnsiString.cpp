/*
 * Trims, cuts and escapes byte strings kept in one std::string. The editing methods turn 1-based
 * positions into 0-based offsets only after a range check, and the trimming ones share a single
 * test of which bytes to drop, differing in whether they copy, reuse a temporary or refill
 * existing storage.
 */
#include "base/AnsiString.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <utility>

AnsiString::AnsiString(const char *text)
    : m_bytes(text ? text : "")
{ }

AnsiString::AnsiString(const char *bytes, std::size_t length)
    : m_bytes(bytes, length)
{ }

void AnsiString::Delete(int index, int count)
{
    // An index outside the string leaves it unchanged. Otherwise the count is clipped: Delete(3,
    // 10) on "abcde" gives from = 2 and removes min(10, 3) = 3 bytes, leaving "ab".
    if (index < 1 || count <= 0 || index > Length())
        return;
    const auto from = static_cast<std::size_t>(index - 1);
    m_bytes.erase(from, std::min(static_cast<std::size_t>(count), m_bytes.size() - from));
}

static bool IsTrimmed(char byte)
{
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and Cyrillic
    // letters would be trimmed.
    return static_cast<unsigned char>(byte) <= 0x20;
}

// The untrimmed middle of `bytes`: [first, last).
static std::pair<std::size_t, std::size_t> TrimmedRange(const std::string &bytes)
{
    std::size_t last = bytes.size();
    while (last > 0 && IsTrimmed(bytes[last - 1]))
        --last;
    std::size_t first = 0;
    while (first < last && IsTrimmed(bytes[first]))
        ++first;
    return {first, last};
}

AnsiString AnsiString::Trim() const &
{
    const auto [first, last] = TrimmedRange(m_bytes);
    return AnsiString(m_bytes.substr(first, last - first));
}

AnsiString AnsiString::Trim() &&
{
    const auto [first, last] = TrimmedRange(m_bytes);
    // The tail goes first, since erasing the front would shift the bytes and make `last` wrong.
    m_bytes.resize(last);
    m_bytes.erase(0, first);
    return std::move(*this);
}

void AnsiString::AssignTrimmed(const char *text)
{
    const char *last = text + std::strlen(text);
    while (last > text && IsTrimmed(last[-1]))
        --last;
    const char *first = text;
    while (first < last && IsTrimmed(*first))
        ++first;
    m_bytes.assign(first, last);
}

AnsiString AnsiString::SubString(int index, int count) const
{
    // The count is not shortened when the index is raised: SubString(-2, 3) on "abcde" gives
    // "abc".
    if (index < 1)
        index = 1;
    if (count <= 0 || index > Length())
        return {};
    return AnsiString(m_bytes.substr(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count)));
}

AnsiString IntToStr(std::int32_t value)
{
    return AnsiString(std::to_string(value));
}

void PrintTo(const AnsiString &text, std::ostream *out)
{
    *out << '"';
    for (unsigned char byte : text.View()) {
        if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
            *out << static_cast<char>(byte);
        } else {
            static const char hex[] = "0123456789ABCDEF";
            *out << "\\x" << hex[byte >> 4] << hex[byte & 15];
        }
    }
    *out << '"';
}
