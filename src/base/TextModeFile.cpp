#include "base/TextModeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

TextModeFile::~TextModeFile()
{
    Close();
}

int TextModeFile::OpenRegular(const std::string &path, int &fd)
{
    fd = -1;
    // O_NONBLOCK keeps the open of a FIFO without writer from waiting; the type is then checked on the
    // descriptor itself, so the path cannot be swapped between the check and the open.
    const int opened = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (opened < 0)
        return errno;
    struct stat status { };
    int error = 0;
    if (::fstat(opened, &status) != 0)
        error = errno;
    else if (S_ISDIR(status.st_mode))
        error = EISDIR;
    else if (!S_ISREG(status.st_mode))
        error = EINVAL;
    else if (const int flags = ::fcntl(opened, F_GETFL);
             flags < 0 || ::fcntl(opened, F_SETFL, flags & ~O_NONBLOCK) < 0)
        error = errno;
    if (error != 0) {
        ::close(opened);
        return error;
    }
    fd = opened;
    return 0;
}

int TextModeFile::Open(const std::string &path)
{
    Close();
    int fd = -1;
    if (const int error = OpenRegular(path, fd))
        return error;
    if (std::FILE *stream = ::fdopen(fd, "r")) {
        Attach(stream);
        return 0;
    }
    const int error = errno;
    ::close(fd);
    return error;
}

std::FILE *TextModeFile::OpenAgain() const
{
    const int fd = m_file ? ::fileno(m_file) : -1;
    if (fd < 0)
        return nullptr; // not open, or a stream without a descriptor
    // A new open file description of the same file: a descriptor of its own would share this stream's
    // position. The identity check keeps a /proc that shows something else from passing for the file.
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    const int again = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (again < 0)
        return nullptr;
    struct stat first { };
    struct stat second { };
    if (::fstat(fd, &first) != 0 || ::fstat(again, &second) != 0 || first.st_dev != second.st_dev
        || first.st_ino != second.st_ino) {
        ::close(again);
        return nullptr;
    }
    std::FILE *stream = ::fdopen(again, "r");
    if (!stream)
        ::close(again);
    return stream;
}

void TextModeFile::Attach(std::FILE *stream)
{
    Close();
    if (!stream)
        return;
    for (auto &buffer : m_buffers) {
        if (!buffer)
            buffer = std::make_unique_for_overwrite<char[]>(BufferSize); // untouched pages cost no memory
    }
    m_data = m_buffers[m_current].get();
    m_file = stream;
}

void TextModeFile::Close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_begin = m_end = 0;
    m_queued = m_taken = 0;
    m_finished = m_error = m_eof = false;
}

bool TextModeFile::Refill()
{
    static_assert(Carry >= PieceScan::PieceLimit, "the start of a piece must fit in front of a chunk");
    while (!m_finished) {
        if (!m_file) {
            m_finished = true;
            break;
        }
        char *const current = Data();
        char *const other = m_buffers[1 - m_current].get();
        const std::size_t keep = m_end - m_begin;
        std::size_t length = std::fread(other + Carry, 1, ChunkSize, m_file);
        const int readError = errno;
        if (length < ChunkSize) {
            m_finished = true;
            m_error = std::ferror(m_file) != 0;
        }
        if (m_readObserver) {
            if (length > 0)
                m_readObserver(std::string_view(other + Carry, length), 0);
            if (m_error)
                m_readObserver(std::string_view(), readError != 0 ? readError : EIO);
        }
        if (const void *ctrlZ = std::memchr(other + Carry, 0x1A, length)) {
            length = static_cast<std::size_t>(static_cast<const char *>(ctrlZ) - (other + Carry));
            m_finished = true;
            m_error = false; // the file ended at the Ctrl-Z, before the failed read
        }
        if (std::memchr(other + Carry, '\r', length)) {
            std::memmove(current + Carry - keep, current + m_begin, keep);
            length = m_scan.drop(current + Carry, other + Carry, length);
        } else {
            std::memcpy(other + Carry - keep, current + m_begin, keep);
            m_current = 1 - m_current;
            m_data = m_buffers[m_current].get();
        }
        m_begin = Carry - keep;
        m_end = Carry + length;
        if (length > 0)
            return true;
    }
    return false;
}

int TextModeFile::Gets(char *buffer, int size)
{
    if (!buffer || size < 1)
        return -1;
    const auto limit = static_cast<std::size_t>(size - 1);
    std::size_t stored = 0;
    m_queued = m_taken = 0; // cut for Next from where this read starts
    while (stored < limit) {
        if (m_begin == m_end && !Refill()) {
            m_eof = true;
            if (m_error)
                stored = 0; // nothing of a line that a read error cut
            break;
        }
        const char *from = Data() + m_begin;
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

bool TextModeFile::NextCut(Piece &piece)
{
    if (m_begin < m_end) {
        m_queued = m_scan.many(Data() + m_begin, m_end - m_begin, m_queue, QueueSize);
        m_taken = 0;
    }
    if (m_taken < m_queued) {
        const PieceScan::Piece &scan = m_queue[m_taken++];
        piece = {std::string_view(Data() + m_begin, scan.length), scan};
        m_begin += scan.length;
        return true;
    }
    // The next piece is cut short by the end of the chunk: more bytes may complete it.
    for (;;) {
        const char *const at = m_begin < m_end ? Data() + m_begin : nullptr;
        const PieceScan::Piece scan = at ? m_scan.scan(at, m_end - m_begin) : PieceScan::Piece {};
        const bool complete = scan.endsWithLf || scan.length == PieceScan::PieceLimit;
        if (!complete && !m_finished) {
            Refill(); // the piece may go on in the next chunk; when nothing came, m_finished is now set
            continue;
        }
        if (!complete) {
            m_eof = true;
            if (m_error || scan.length == 0) {
                m_begin = m_end; // nothing of a line that a read error cut
                return false;
            }
        }
        piece = {std::string_view(at, scan.length), scan};
        m_begin += scan.length;
        return true;
    }
}
