#include "RegularFile.h"

#include "RegularFileCodes_windows.h"

#include <QString>
#include <fcntl.h>
#include <io.h>
#include <limits>
#include <string>
#include <windows.h>

namespace {

HANDLE Handle(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

// Reading, writing and deleting stay open to other programs: a teacher's editor that holds the file, saves
// it or replaces it goes on working while a student's test reads it.
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The UTF-16 name of a path given in UTF-8. A full path of MAX_PATH characters or more opens only in the
// "\\?\" form, which takes it whole and with backslashes only; a shorter path is left as it was given.
std::wstring WideName(const std::string &path)
{
    const std::wstring wide
        = QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())).toStdWString();
    if (wide.empty() || wide.starts_with(L"\\\\?\\") || wide.starts_with(L"\\\\.\\"))
        return wide;
    const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return wide;
    std::wstring full(needed, L'\0');
    const DWORD length = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed)
        return wide;
    full.resize(length);
    if (full.size() < MAX_PATH)
        return wide;
    if (full.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2); // \\server\share\… becomes \\?\UNC\server\share\…
    return L"\\\\?\\" + full;
}

DWORD ChunkOf(std::size_t size)
{
    return static_cast<DWORD>(std::min<std::size_t>(size, std::numeric_limits<DWORD>::max() / 2));
}

} // namespace

int RegularFile::Open(const std::string &path)
{
    Close();
    if (path.empty())
        return ERROR_FILE_NOT_FOUND;
    const std::wstring name = WideName(path);
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder cannot be opened: it fails as access denied.
    const HANDLE opened = ::CreateFileW(name.c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_ACCESS_DENIED) {
            const DWORD attributes = ::GetFileAttributesW(name.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
                return static_cast<int>(RegularFileCodes::Folder);
        }
        return static_cast<int>(error);
    }
    // A device ("CON", "NUL", "COM1"), a pipe or a socket is refused on the handle, like a FIFO on POSIX.
    if (::GetFileType(opened) != FILE_TYPE_DISK) {
        ::CloseHandle(opened);
        return static_cast<int>(RegularFileCodes::NotRegularFile);
    }
    m_handle = reinterpret_cast<std::intptr_t>(opened);
    return 0;
}

void RegularFile::Close()
{
    if (IsOpen())
        ::CloseHandle(Handle(m_handle));
    m_handle = Closed;
}

std::ptrdiff_t RegularFile::Read(char *buffer, std::size_t size, int &error)
{
    if (!IsOpen()) {
        error = ERROR_INVALID_HANDLE;
        return -1;
    }
    DWORD got = 0;
    if (!::ReadFile(Handle(m_handle), buffer, ChunkOf(size), &got, nullptr)) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_HANDLE_EOF)
            return 0;
        error = static_cast<int>(code);
        return -1;
    }
    return static_cast<std::ptrdiff_t>(got);
}

std::ptrdiff_t RegularFile::ReadAt(std::int64_t offset, char *buffer, std::size_t size, int &error)
{
    if (!IsOpen()) {
        error = ERROR_INVALID_HANDLE;
        return -1;
    }
    // On a handle opened for synchronous reads this also moves its position, which the contract allows.
    OVERLAPPED at {};
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    DWORD got = 0;
    if (!::ReadFile(Handle(m_handle), buffer, ChunkOf(size), &got, &at)) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_HANDLE_EOF)
            return 0;
        error = static_cast<int>(code);
        return -1;
    }
    return static_cast<std::ptrdiff_t>(got);
}

int RegularFile::Duplicate(RegularFile &copy) const
{
    copy.Close();
    if (!IsOpen())
        return ERROR_INVALID_HANDLE;
    // A new open of the same file, not DuplicateHandle: a duplicated handle would share the position that
    // ReadAt moves here. The file is the one already open, whatever its name is now.
    const HANDLE reopened = ::ReOpenFile(Handle(m_handle), GENERIC_READ, ShareAll, FILE_FLAG_SEQUENTIAL_SCAN);
    if (reopened == INVALID_HANDLE_VALUE)
        return static_cast<int>(::GetLastError());
    copy.m_handle = reinterpret_cast<std::intptr_t>(reopened);
    return 0;
}

int RegularFile::ReleaseDescriptor(int &descriptor)
{
    descriptor = -1;
    if (!IsOpen())
        return ERROR_INVALID_HANDLE;
    descriptor = ::_open_osfhandle(m_handle, _O_RDONLY | _O_BINARY);
    if (descriptor < 0) {
        Close(); // the C library's table of descriptors is full
        return ERROR_TOO_MANY_OPEN_FILES;
    }
    m_handle = Closed; // the descriptor owns the handle now
    return 0;
}

int RegularFile::OpenAgain(RegularFile &copy) const
{
    // Duplicate already opens the file anew, with a position of its own.
    return Duplicate(copy);
}

OwnedStream RegularFile::ReleaseStream()
{
    int descriptor = -1;
    if (ReleaseDescriptor(descriptor) != 0)
        return nullptr;
    OwnedStream stream(::_fdopen(descriptor, "rb"));
    if (!stream)
        ::_close(descriptor);
    return stream;
}
