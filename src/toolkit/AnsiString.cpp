/*
 * A byte string with positions counted from 1, kept in a std::string. Lengths and positions are in
 * bytes, and the editing methods clip counts that reach past the end.
 */
#include "AnsiString.h"

#include <algorithm>
#include <cstring>
#include <ostream>

// A std::string cannot be built from a null pointer, so null becomes the empty string.
AnsiString::AnsiString(const char *text)
    : m_bytes(text ? text : "")
{ }

AnsiString::AnsiString(const char *bytes, std::size_t length)
    : m_bytes(bytes, length)
{ }

int AnsiString::Pos(std::string_view what) const
{
    const auto at = View().find(what);
    // Finding "b" in "abc" gives 2, which leaves 0 free to mean not found.
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

void AnsiString::Delete(int index, int count)
{
    if (index < 1 || count <= 0 || index > Length())
        return;
    const auto from = static_cast<std::size_t>(index - 1);
    // Delete(3, 10) on "abcd" starts at offset 2 and erases the 2 bytes left, giving "ab".
    m_bytes.erase(from, std::min(static_cast<std::size_t>(count), m_bytes.size() - from));
}

static bool IsTrimmed(char byte)
{
    // Where char is signed, bytes from 0x80 up would compare as negative and be trimmed without
    // the cast.
    return static_cast<unsigned char>(byte) <= 0x20;
}

AnsiString AnsiString::Trim() const
{
    const auto first = std::find_if_not(m_bytes.begin(), m_bytes.end(), IsTrimmed);
    // The backward search stops at first, so a string of blanks alone gives an empty range.
    const auto last
        = std::find_if_not(m_bytes.rbegin(), std::string::const_reverse_iterator(first), IsTrimmed);
    return AnsiString(std::string(first, last.base()));
}

AnsiString AnsiString::SubString(int index, int count) const
{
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
