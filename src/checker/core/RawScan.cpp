#include "checker/core/RawScan.h"

#include "checker/core/CheckedFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The bytes kept from the start of the file.
constexpr std::size_t StartBytes = 4096;
// The rest is read in pieces of this size, so the memory stays the same whatever the file's size.
constexpr std::size_t RestChunk = 1 << 20;

// Russian text saved as UTF-16 without a byte order mark: every ASCII character (spaces, digits, markers,
// line breaks) carries a zero byte on the same side of its pair, and no zero byte stands on the other.
// Zero when the start of the file does not look so, else 'L' or 'B' for the byte order.
char Utf16WithoutMark(std::string_view start)
{
    std::size_t zeros[2] = {0, 0};
    const std::size_t pairs = start.size() / 2;
    for (std::size_t i = 0; i < pairs * 2; ++i)
        zeros[i % 2] += start[i] == '\0';
    if (pairs < 4)
        return 0;
    if (zeros[0] == 0 && zeros[1] >= 4 && zeros[1] * 8 >= pairs)
        return 'L';
    if (zeros[1] == 0 && zeros[0] >= 4 && zeros[0] * 8 >= pairs)
        return 'B';
    return 0;
}

} // namespace

void RawScan::Feed(std::string_view bytes)
{
    if (m_start.size() < StartBytes)
        m_start.append(bytes.substr(0, StartBytes - m_start.size()));
    std::string_view tail;
    if (ctrlZ < 0) {
        const std::size_t z = bytes.find('\x1A');
        std::string_view read = bytes.substr(0, z);
        ScanLines(read);
        if (offset == 0 && read.substr(0, 3) == "\xEF\xBB\xBF")
            read.remove_prefix(3);
        m_utf8.Feed(read);
        if (z != std::string_view::npos) {
            ctrlZ = offset + static_cast<qint64>(z);
            ctrlZLine = line;
            tail = bytes.substr(z + 1);
        }
    } else {
        tail = bytes;
    }
    afterCtrlZ += static_cast<qint64>(tail.size());
    if (onlyFiller) {
        onlyFiller = std::all_of(tail.begin(), tail.end(),
            [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == '\x1A'; });
    }
    offset += static_cast<qint64>(bytes.size());
}

int RawScan::ReadRest(CheckedFile &file)
{
    std::vector<char> buffer(RestChunk);
    for (;;) {
        int error = 0;
        const qint64 got = file.ReadAt(offset, buffer.data(), buffer.size(), error);
        if (got < 0)
            return error;
        if (got == 0)
            return 0;
        Feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
}

RawScan::Encoding RawScan::Guess() const
{
    const std::string_view head(m_start);
    const bool utf8Mark = head.substr(0, 3) == "\xEF\xBB\xBF";
    if (head.substr(0, 2) == "\xFF\xFE" || head.substr(0, 2) == "\xFE\xFF")
        return Encoding::Utf16;
    if (const char order = Utf16WithoutMark(head))
        return order == 'L' ? Encoding::Utf16LittleEndian : Encoding::Utf16BigEndian;
    if (m_utf8.LooksLikeUtf8())
        return utf8Mark ? Encoding::Utf8WithMark : Encoding::Utf8;
    return utf8Mark ? Encoding::MarkOnly : Encoding::Windows1251;
}

void RawScan::LoneCr()
{
    if (loneCr.count == 0 || loneCr.last != line)
        loneCr.Add(line);
}

// Lines and lone CR bytes in bytes before the first Ctrl-Z.
void RawScan::ScanLines(std::string_view read)
{
    std::size_t position = 0;
    if (m_crPending) {
        position = read.find_first_not_of('\r');
        if (position == std::string_view::npos)
            return;
        m_crPending = false;
        if (read[position] != '\n')
            LoneCr();
    }
    while (position < read.size()) {
        const std::size_t cr = std::min(read.find('\r', position), read.size());
        const char *at = read.data() + position;
        const char *const end = read.data() + cr;
        while ((at = static_cast<const char *>(std::memchr(at, '\n', static_cast<std::size_t>(end - at))))) {
            ++line;
            ++at;
        }
        if (cr == read.size())
            return;
        position = read.find_first_not_of('\r', cr);
        if (position == std::string_view::npos) {
            m_crPending = true; // the byte after the CR bytes comes with the next piece
            return;
        }
        if (read[position] != '\n')
            LoneCr();
    }
}
