#include "GeneratedStream.h"

#include <algorithm>
#include <cstring>
#include <sys/types.h>

namespace {

struct Cursor {
    std::string prefix;
    std::string unit;
    std::uint64_t repeats;
    std::string suffix;
    std::uint64_t at = 0;
};

ssize_t Read(void *cookie, char *buffer, std::size_t size)
{
    auto *cursor = static_cast<Cursor *>(cookie);
    const std::uint64_t body = cursor->unit.size() * cursor->repeats;
    const std::uint64_t total = cursor->prefix.size() + body + cursor->suffix.size();
    std::size_t written = 0;
    while (written < size && cursor->at < total) {
        const char *from;
        std::uint64_t left;
        if (cursor->at < cursor->prefix.size()) {
            from = cursor->prefix.data() + cursor->at;
            left = cursor->prefix.size() - cursor->at;
        } else if (cursor->at < cursor->prefix.size() + body) {
            const std::uint64_t inUnit = (cursor->at - cursor->prefix.size()) % cursor->unit.size();
            from = cursor->unit.data() + inUnit;
            left = std::min<std::uint64_t>(
                cursor->unit.size() - inUnit, cursor->prefix.size() + body - cursor->at);
        } else {
            const std::uint64_t inSuffix = cursor->at - cursor->prefix.size() - body;
            from = cursor->suffix.data() + inSuffix;
            left = cursor->suffix.size() - inSuffix;
        }
        const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(left, size - written));
        std::memcpy(buffer + written, from, take);
        written += take;
        cursor->at += take;
    }
    return static_cast<ssize_t>(written);
}

int Close(void *cookie)
{
    delete static_cast<Cursor *>(cookie);
    return 0;
}

} // namespace

GeneratedStream::GeneratedStream(
    std::string prefix, std::string unit, std::uint64_t repeats, std::string suffix)
    : m_prefix(std::move(prefix))
    , m_unit(std::move(unit))
    , m_repeats(m_unit.empty() ? 0 : repeats)
    , m_suffix(std::move(suffix))
{ }

std::FILE *GeneratedStream::Open() const
{
    auto *cursor = new Cursor {m_prefix, m_unit, m_repeats, m_suffix};
    cookie_io_functions_t functions {};
    functions.read = Read;
    functions.close = Close;
    std::FILE *stream = fopencookie(cursor, "r", functions);
    if (!stream)
        delete cursor;
    return stream;
}

std::uint64_t GeneratedStream::Size() const
{
    return m_prefix.size() + m_unit.size() * m_repeats + m_suffix.size();
}
