#pragma once

#include "checker/core/LineList.h"
#include "checker/core/Utf8Scan.h"

#include <QtGlobal>
#include <string>
#include <string_view>

class CheckedFile;

// The bytes as they lie in the file, for what the reader never sees: CR bytes, the first Ctrl-Z and what
// follows it, the encoding. Fed in the file's order, piece by piece, so its memory stays small.
class RawScan {
public:
    // What the file's bytes say of its encoding.
    enum class Encoding {
        Windows1251, // nothing speaks against it
        Utf16, // with a byte order mark
        Utf16LittleEndian, // without one
        Utf16BigEndian,
        Utf8,
        Utf8WithMark,
        MarkOnly, // the UTF-8 byte order mark before text that is not UTF-8
    };

    void Feed(std::string_view bytes);
    // Feeds the rest of `file` from `offset` on: 0, or the errno code of a failed read.
    int ReadRest(CheckedFile &file);
    Encoding Guess() const;

    qint64 offset = 0; // of the next byte to come
    qint64 line = 1;
    LineList loneCr; // lines with a CR byte that no LF follows
    qint64 ctrlZ = -1; // offset of the first Ctrl-Z
    qint64 ctrlZLine = 0;
    qint64 afterCtrlZ = 0;
    bool onlyFiller = true; // nothing but blanks and Ctrl-Z bytes after it

private:
    void LoneCr();
    void ScanLines(std::string_view read);

    std::string m_start; // the first bytes, for the byte order marks
    Utf8Scan m_utf8;
    bool m_crPending = false;
};
