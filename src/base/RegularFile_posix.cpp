#include "RegularFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int Descriptor(std::intptr_t handle)
{
    return static_cast<int>(handle);
}

} // namespace

int RegularFile::Open(const std::string &path)
{
    Close();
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
    m_handle = opened;
    return 0;
}

void RegularFile::Close()
{
    if (IsOpen())
        ::close(Descriptor(m_handle));
    m_handle = Closed;
}

std::ptrdiff_t RegularFile::Read(char *buffer, std::size_t size, int &error)
{
    if (!IsOpen()) {
        error = EBADF;
        return -1;
    }
    for (;;) {
        const ssize_t got = ::read(Descriptor(m_handle), buffer, size);
        if (got >= 0)
            return got;
        if (errno != EINTR) {
            error = errno;
            return -1;
        }
    }
}

std::ptrdiff_t RegularFile::ReadAt(std::int64_t offset, char *buffer, std::size_t size, int &error)
{
    if (!IsOpen()) {
        error = EBADF;
        return -1;
    }
    for (;;) {
        const ssize_t got = ::pread(Descriptor(m_handle), buffer, size, static_cast<off_t>(offset));
        if (got >= 0)
            return got;
        if (errno != EINTR) {
            error = errno;
            return -1;
        }
    }
}

int RegularFile::Duplicate(RegularFile &copy) const
{
    copy.Close();
    if (!IsOpen())
        return EBADF;
    // The copy shares the file's position; this handle reads only at named offsets, which leave it alone.
    const int duplicate = ::fcntl(Descriptor(m_handle), F_DUPFD_CLOEXEC, 0);
    if (duplicate < 0)
        return errno;
    copy.m_handle = duplicate;
    return 0;
}

int RegularFile::ReleaseDescriptor(int &descriptor)
{
    descriptor = IsOpen() ? Descriptor(m_handle) : -1;
    m_handle = Closed;
    return descriptor >= 0 ? 0 : EBADF;
}

int RegularFile::OpenAgain(RegularFile &copy) const
{
    copy.Close();
    if (!IsOpen())
        return EBADF;
    // A new open file description through /proc: a duplicated descriptor would share this one's position.
    // The identity check keeps a /proc that shows something else from passing for the file.
    const std::string path = "/proc/self/fd/" + std::to_string(Descriptor(m_handle));
    const int again = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (again < 0)
        return errno;
    struct stat first { };
    struct stat second { };
    if (::fstat(Descriptor(m_handle), &first) != 0 || ::fstat(again, &second) != 0
        || first.st_dev != second.st_dev || first.st_ino != second.st_ino) {
        ::close(again);
        return ENOENT;
    }
    copy.m_handle = again;
    return 0;
}

OwnedStream RegularFile::ReleaseStream()
{
    int descriptor = -1;
    if (ReleaseDescriptor(descriptor) != 0)
        return nullptr;
    OwnedStream stream(::fdopen(descriptor, "r"));
    if (!stream)
        ::close(descriptor);
    return stream;
}
