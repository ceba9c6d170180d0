#include "base/TextModeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TextModeFile::~TextModeFile()
{
    Close();
}

int TextModeFile::Open(const std::string &path)
{
    Close();
    // O_NONBLOCK keeps the open of a FIFO without writer from waiting; the type is then checked on the
    // descriptor itself, so the path cannot be swapped between the check and the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno;
    struct stat status { };
    int error = 0;
    if (::fstat(fd, &status) != 0)
        error = errno;
    else if (S_ISDIR(status.st_mode))
        error = EISDIR;
    else if (!S_ISREG(status.st_mode))
        error = EINVAL;
    else if (const int flags = ::fcntl(fd, F_GETFL);
             flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0)
        error = errno;
    if (error == 0) {
        if (std::FILE *stream = ::fdopen(fd, "r")) {
            Attach(stream);
            return 0;
        }
        error = errno;
    }
    ::close(fd);
    return error;
}

void TextModeFile::Attach(std::FILE *stream)
{
    Close();
    if (!stream)
        return;
    if (!m_chunk)
        m_chunk = std::make_unique<char[]>(ChunkSize);
    m_file = stream;
}

void TextModeFile::Close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_begin = m_end = 0;
    m_finished = m_error = m_eof = false;
}

bool TextModeFile::Refill()
{
    m_begin = m_end = 0;
    while (!m_finished) {
        if (!m_file) {
            m_finished = true;
            break;
        }
        std::size_t length = std::fread(m_chunk.get(), 1, ChunkSize, m_file);
        if (length < ChunkSize) {
            m_finished = true;
            m_error = std::ferror(m_file) != 0;
        }
        char *const data = m_chunk.get();
        if (const void *ctrlZ = std::memchr(data, 0x1A, length)) {
            length = static_cast<std::size_t>(static_cast<const char *>(ctrlZ) - data);
            m_finished = true;
            m_error = false; // the file ended at the Ctrl-Z, before the failed read
        }
        // Drop the CR bytes in place, moving the runs between them down.
        if (char *cr = static_cast<char *>(std::memchr(data, '\r', length))) {
            char *out = cr;
            const char *in = cr + 1;
            const char *const last = data + length;
            while (in < last) {
                const char *next = static_cast<const char *>(std::memchr(in, '\r', last - in));
                const char *runEnd = next ? next : last;
                std::memmove(out, in, runEnd - in);
                out += runEnd - in;
                in = runEnd + 1;
            }
            length = static_cast<std::size_t>(out - data);
        }
        if (length > 0) {
            m_end = length;
            return true;
        }
    }
    return false;
}

int TextModeFile::Gets(char *buffer, int size)
{
    if (!buffer || size < 1)
        return -1;
    const auto limit = static_cast<std::size_t>(size - 1);
    std::size_t stored = 0;
    while (stored < limit) {
        if (m_begin == m_end && !Refill()) {
            m_eof = true;
            if (m_error)
                stored = 0; // nothing of a line that a read error cut
            break;
        }
        const char *from = m_chunk.get() + m_begin;
        std::size_t take = std::min(m_end - m_begin, limit - stored);
        if (const void *lf = std::memchr(from, '\n', take))
            take = static_cast<std::size_t>(static_cast<const char *>(lf) - from) + 1;
        std::memcpy(buffer + stored, from, take);
        stored += take;
        m_begin += take;
        if (buffer[stored - 1] == '\n')
            break;
    }
    buffer[stored] = '\0';
    return stored > 0 ? static_cast<int>(stored) : -1;
}
