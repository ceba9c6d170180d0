#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Bytes as a test's message shows them: printable ASCII as it is, every other byte as \xNN.
inline std::string Printable(std::string_view bytes)
{
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        }
    }
    return out;
}

// The bytes of a file as the reader's stream gives them, the slow, obvious way: every CR byte dropped, and
// the end at the first Ctrl-Z.
inline std::string TextModeBytes(std::string_view bytes)
{
    std::string text;
    for (const char byte : bytes) {
        if (byte == '\x1A')
            break;
        if (byte != '\r')
            text += byte;
    }
    return text;
}
