/*
 * Serves a long byte sequence from three short strings: each read turns a running position into a
 * place in one of them and copies from there, so memory use does not grow with the repeat count.
 * GeneratedStream keeps only the description, and each Open starts an independent cursor at
 * position zero.
 */
#include "GeneratedStream.h"

#include <algorithm>
#include <cstring>

namespace {

class Cursor : public TextModeFile::Source {
public:
    Cursor(std::string prefix, std::string unit, std::uint64_t repeats, std::string suffix)
        : m_prefix(std::move(prefix))
        , m_unit(std::move(unit))
        , m_repeats(repeats)
        , m_suffix(std::move(suffix))
    { }

    std::ptrdiff_t Read(char *buffer, std::size_t size, int &) override
    {
        // An empty unit makes this zero, so the branch that divides by the unit's size is never
        // entered.
        const std::uint64_t body = m_unit.size() * m_repeats;
        const std::uint64_t total = m_prefix.size() + body + m_suffix.size();
        std::size_t written = 0;
        // One call may cross several pieces, so a count below size means the end was reached;
        // later calls return 0.
        while (written < size && m_at < total) {
            const char *from;
            std::uint64_t left;
            if (m_at < m_prefix.size()) {
                from = m_prefix.data() + m_at;
                left = m_prefix.size() - m_at;
            } else if (m_at < m_prefix.size() + body) {
                // With a 6-byte prefix and a 2-byte unit, position 9 gives (9 - 6) % 2 = 1, the
                // unit's second byte.
                const std::uint64_t inUnit = (m_at - m_prefix.size()) % m_unit.size();
                from = m_unit.data() + inUnit;
                left = std::min<std::uint64_t>(m_unit.size() - inUnit, m_prefix.size() + body - m_at);
            } else {
                const std::uint64_t inSuffix = m_at - m_prefix.size() - body;
                from = m_suffix.data() + inSuffix;
                left = m_suffix.size() - inSuffix;
            }
            // The cast loses nothing, since the room left in the buffer bounds the value.
            const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(left, size - written));
            std::memcpy(buffer + written, from, take);
            written += take;
            m_at += take;
        }
        return static_cast<std::ptrdiff_t>(written);
    }

private:
    std::string m_prefix;
    std::string m_unit;
    std::uint64_t m_repeats;
    std::string m_suffix;
    std::uint64_t m_at = 0;
};

} // namespace

GeneratedStream::GeneratedStream(
    std::string prefix, std::string unit, std::uint64_t repeats, std::string suffix)
    : m_prefix(std::move(prefix))
    , m_unit(std::move(unit))
    , m_repeats(m_unit.empty() ? 0 : repeats)
    , m_suffix(std::move(suffix))
{ }

std::unique_ptr<TextModeFile::Source> GeneratedStream::Open() const
{
    return std::make_unique<Cursor>(m_prefix, m_unit, m_repeats, m_suffix);
}

std::uint64_t GeneratedStream::Size() const
{
    // Must stay equal to the total in Cursor::Read, where reading stops.
    return m_prefix.size() + m_unit.size() * m_repeats + m_suffix.size();
}
