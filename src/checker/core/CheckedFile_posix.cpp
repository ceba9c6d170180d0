#include "checker/core/CheckedFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

CheckedFile::~CheckedFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int CheckedFile::Open(const std::string &path)
{
    // As the program opens it: without waiting on a FIFO, and only a regular file, judged on the descriptor.
    return TextModeFile::OpenRegular(path, m_fd);
}

std::unique_ptr<TextModeFile> CheckedFile::ReaderStream(int &error)
{
    // A duplicate of the one descriptor, so that the stream may close its own.
    std::FILE *stream = nullptr;
    if (const int copy = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0); copy >= 0) {
        stream = ::fdopen(copy, "r");
        if (!stream) {
            const int failure = errno;
            ::close(copy);
            errno = failure;
        }
    }
    if (!stream) {
        error = errno;
        return nullptr;
    }
    auto file = std::make_unique<TextModeFile>();
    file->Attach(stream);
    return file;
}

qint64 CheckedFile::ReadAt(qint64 offset, char *buffer, std::size_t size, int &error)
{
    for (;;) {
        const ssize_t got = ::pread(m_fd, buffer, size, offset);
        if (got >= 0)
            return got;
        if (errno != EINTR) {
            error = errno;
            return -1;
        }
    }
}
