#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// An 8-bit string in the Windows-1251 code page. The bytes are never converted here: positions are
// 1-based, searches are plain case-sensitive byte searches, and 0 means "not found".
class AnsiString {
public:
    AnsiString() = default;
    AnsiString(const char *text); // up to the first zero byte, as a C string
    AnsiString(const char *bytes, std::size_t length);
    explicit AnsiString(std::string bytes)
        : m_bytes(std::move(bytes))
    { }

    int Length() const { return static_cast<int>(m_bytes.size()); }
    bool IsEmpty() const { return m_bytes.empty(); }

    // 1-based position of the first occurrence of `what`, 0 when absent. Inline, with the first byte of a
    // short marker searched by memchr: the reader classifies every line of a test file with it.
    int Pos(std::string_view what) const
    {
        if (what.size() == 1) {
            const void *at = std::memchr(m_bytes.data(), what[0], m_bytes.size());
            return at ? static_cast<int>(static_cast<const char *>(at) - m_bytes.data()) + 1 : 0;
        }
        if (what.size() == 2) {
            const char *const data = m_bytes.data();
            const char *const end = data + m_bytes.size();
            for (const char *at = data; at + 1 < end; ++at) {
                at = static_cast<const char *>(
                    std::memchr(at, what[0], static_cast<std::size_t>(end - at - 1)));
                if (!at)
                    break;
                if (at[1] == what[1])
                    return static_cast<int>(at - data) + 1;
            }
            return 0;
        }
        const auto at = View().find(what);
        return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
    }

    // Removes `count` bytes from 1-based `index` on; a deletion past the end stops at the end.
    void Delete(int index, int count);

    // Copy without the bytes 0x00 to 0x20 at both ends; 0x80 and above are never removed. A temporary
    // is trimmed in place, without a second allocation.
    AnsiString Trim() const &;
    AnsiString Trim() &&;
    // Becomes the C string `text` trimmed as by Trim, reusing this string's storage: the reader does this
    // for every line of a test file.
    void AssignTrimmed(const char *text);

    // 1-based substring; clipped to the string like Delete.
    AnsiString SubString(int index, int count) const;

    const char *c_str() const { return m_bytes.c_str(); }
    std::string_view View() const { return m_bytes; }
    const std::string &Bytes() const { return m_bytes; }

    AnsiString &operator+=(const AnsiString &other)
    {
        m_bytes += other.m_bytes;
        return *this;
    }
    friend AnsiString operator+(AnsiString left, const AnsiString &right) { return left += right; }
    friend bool operator==(const AnsiString &a, const AnsiString &b) { return a.m_bytes == b.m_bytes; }

private:
    std::string m_bytes;
};

// Plain decimal: a minus sign when negative, no leading zeros, no grouping.
AnsiString IntToStr(std::int32_t value);

// Shows the bytes in test failure messages.
void PrintTo(const AnsiString &text, std::ostream *out);
