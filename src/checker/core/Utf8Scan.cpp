/*
 * Checks bytes with a small state machine whose state outlives each call, and stops for good at
 * the first byte that breaks the pattern.
 */
#include "checker/core/Utf8Scan.h"

#include "base/AsciiScan.h"

void Utf8Scan::Feed(std::string_view bytes)
{
    static const AsciiScan::Function asciiRun = AsciiScan::Best();
    std::size_t i = 0;
    const std::size_t size = bytes.size();
    while (m_valid && i < size) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // "п" is D0 BF: D0 makes one byte due and BF settles it. "Пр" in Windows-1251 is CF F0,
        // and F0 is no continuation byte, so the check fails.
        if (m_pending > 0) {
            m_valid = (byte & 0xC0) == 0x80;
            --m_pending;
            ++i;
            continue;
        }
        if (byte < 0x80) {
            // Most of a file is runs of ASCII, taken many bytes at a time.
            i += asciiRun(bytes.data() + i, size - i);
            continue;
        }
        // C0 and C1 could only begin overlong forms, and F5 and above would pass U+10FFFF, so
        // these lead bytes are refused.
        if (byte >= 0xC2 && byte <= 0xDF)
            m_pending = 1;
        else if (byte >= 0xE0 && byte <= 0xEF)
            m_pending = 2;
        else if (byte >= 0xF0 && byte <= 0xF4)
            m_pending = 3;
        else
            m_valid = false;
        m_multibyte = true;
        ++i;
    }
}
