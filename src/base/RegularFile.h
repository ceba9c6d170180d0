#pragma once

#include "base/OwnedStream.h"
#include <cstddef>

#include <cstdint>
#include <string>

// A file open for reading through the system's own handle, opened the way the program opens a test file:
// the open never waits on what it opens (a FIFO without a writer, a device), and it keeps only a regular
// file, judged on the open handle after following links, so the name cannot be swapped between the check
// and the open. Another program may read, write, rename or delete the file meanwhile: a teacher's editor
// holding it open neither blocks the program nor is blocked by it.
//
// Paths are as FilePath.h gives them. Errors are the system's codes; SystemError.h tells their kinds and
// words them. A folder fails as FileFailure::Folder, anything else that is not a regular file as
// FileFailure::NotRegularFile.
class RegularFile {
public:
    RegularFile() = default;
    ~RegularFile();
    RegularFile(RegularFile &&other) noexcept;
    RegularFile &operator=(RegularFile &&other) noexcept;
    RegularFile(const RegularFile &) = delete;
    RegularFile &operator=(const RegularFile &) = delete;

    // Closes what was open, then opens `path`. 0 or the error code; on failure nothing is open.
    int Open(const std::string &path);
    bool IsOpen() const { return m_handle != Closed; }
    void Close();

    // Up to `size` bytes from the file's position on, moving it: the count, 0 at the end, or -1 with the
    // error code in `error`.
    std::ptrdiff_t Read(char *buffer, std::size_t size, int &error);
    // Up to `size` bytes at `offset`, the same way. What Read reads from a Duplicate made before stays
    // undisturbed; a Read of this handle itself after it may not continue where it did.
    std::ptrdiff_t ReadAt(std::int64_t offset, char *buffer, std::size_t size, int &error);

    // Another handle on the file this one has open, for a second reader: made before this one is read, it
    // reads from the start. 0 or the error code (then `copy` is closed).
    int Duplicate(RegularFile &copy) const;

    // The same file opened anew, whatever its name is by now: `copy` reads from its first byte with a
    // position and a life of its own, so that another thread may read it while this one goes on or closes.
    // 0 or the error code (then `copy` is closed).
    int OpenAgain(RegularFile &copy) const;

    // Hands the file over as a C library stream, leaving this one closed; null when nothing was open or the
    // stream could not be made, and nothing is left open then.
    OwnedStream ReleaseStream();

    // Hands the file over as a C library descriptor (for fdopen or QFile::open) in `descriptor`, leaving
    // this one closed: 0, or the error code with nothing left open and `descriptor` -1.
    int ReleaseDescriptor(int &descriptor);

private:
    static constexpr std::intptr_t Closed = -1; // neither a descriptor nor a handle of a file
    std::intptr_t m_handle = Closed;
};
