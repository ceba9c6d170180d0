#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

// A read-only text file with the text-mode translation that Linux does not do, over the C library's
// buffered input: every CR byte is dropped, LF ends a line, and the first Ctrl-Z (0x1A) ends the file.
// Lines are read with fgets semantics and the end flag behaves like feof.
//
// A stream that is not open reads like an empty file: Gets returns -1 and sets the end flag.
class TextModeFile {
public:
    TextModeFile() = default;
    ~TextModeFile();
    TextModeFile(const TextModeFile &) = delete;
    TextModeFile &operator=(const TextModeFile &) = delete;

    // Closes what was open, then opens `path` for reading, but only when it is a regular file after
    // following links: a folder fails with EISDIR, anything else that is not a regular file (FIFO,
    // device, socket) with EINVAL, without ever blocking or reading from it. Returns 0 on success or the
    // errno code of the failure; on failure nothing stays open.
    int Open(const std::string &path);

    // Takes over a stream that is already open for reading, such as one with a custom read function.
    // Closes what was open; a null stream leaves the file closed.
    void Attach(std::FILE *stream);

    bool IsOpen() const { return m_file != nullptr; }

    // fgets over the translated bytes: reads at most size - 1 bytes, stops after an LF (which is
    // stored), then stores a zero byte. Returns the number of bytes stored, or -1 when none was (then
    // buffer[0] is zero). Zero bytes in the file are stored like any other. A read error delivers
    // nothing of the line being read, returns -1 and sets the end flag. With size below 1 nothing is
    // touched and -1 returned; with size 1 only the zero byte is stored.
    int Gets(char *buffer, int size);

    // Set only by a read that needed another byte and found none (the end, a Ctrl-Z, or an error); a
    // read that stops at an LF or at its limit leaves it clear even when nothing follows. Stays set until
    // Close or Open.
    bool Eof() const { return m_eof; }

    void Close();

private:
    // Reads the next chunk into m_chunk with CR bytes removed and cut at a Ctrl-Z. False when no
    // byte is left (the end, a Ctrl-Z already seen, or an error, which sets m_error).
    bool Refill();

    static constexpr std::size_t ChunkSize = 64 * 1024;

    std::FILE *m_file = nullptr;
    std::unique_ptr<char[]> m_chunk;
    std::size_t m_begin = 0; // next unread byte of m_chunk
    std::size_t m_end = 0; // one past the last valid byte of m_chunk
    bool m_finished = false; // nothing more will come from the stream
    bool m_error = false;
    bool m_eof = false;
};
