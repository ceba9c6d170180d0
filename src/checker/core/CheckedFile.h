#pragma once

#include "base/TextModeFile.h"

#include <QtGlobal>
#include <memory>
#include <string>

// The file being checked, opened once: the reader gets a stream of its own over the same open file, and the
// look at the raw bytes reads what the reader left by offset. Whatever replaces the file at its path
// meanwhile changes nothing.
class CheckedFile {
public:
    CheckedFile() = default;
    ~CheckedFile();
    CheckedFile(const CheckedFile &) = delete;
    CheckedFile &operator=(const CheckedFile &) = delete;

    // With the program's opening rules (TextModeFile::OpenRegular): 0, or the errno code of the failure.
    int Open(const std::string &path);
    // A stream for the reader over the open file; null with the errno code in `error`. It moves the file's
    // position, which ReadAt does not use.
    std::unique_ptr<TextModeFile> ReaderStream(int &error);
    // Up to `size` bytes from `offset` on: how many were read, 0 at the end, or -1 with the errno code in
    // `error`.
    qint64 ReadAt(qint64 offset, char *buffer, std::size_t size, int &error);

private:
    int m_fd = -1;
};
