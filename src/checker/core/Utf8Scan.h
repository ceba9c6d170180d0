#pragma once

#include <string_view>

// Whether bytes are valid UTF-8 with at least one character beyond ASCII; Russian text in Windows-1251
// practically never is. Fed piece by piece, so that a sequence may straddle two pieces.
class Utf8Scan {
public:
    void Feed(std::string_view bytes);
    bool LooksLikeUtf8() const { return m_valid && m_pending == 0 && m_multibyte; }

private:
    int m_pending = 0; // continuation bytes still due
    bool m_valid = true;
    bool m_multibyte = false;
};
