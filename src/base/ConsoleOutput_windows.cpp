#include "ConsoleOutput.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <io.h>
#include <utility>
#include <windows.h>

namespace {

enum class Destination { None, Device, FileOrPipe };

// The C library's handle behind the stream, or null. A GUI program gets standard handles only when the
// program that starts it passes its own on (a redirection, a pipe); otherwise the C library marks the
// stream's descriptor as having none (-2, or -1 before one was given).
HANDLE LibraryHandle(std::FILE *stream)
{
    const int descriptor = ::_fileno(stream);
    const std::intptr_t os = descriptor < 0 ? -1 : ::_get_osfhandle(descriptor);
    return os == -1 || os == -2 ? nullptr : reinterpret_cast<HANDLE>(os);
}

// Where the C stream goes; a device is NUL or a console.
Destination DestinationOf(std::FILE *stream)
{
    const HANDLE handle = LibraryHandle(stream);
    if (!handle)
        return Destination::None;
    switch (::GetFileType(handle)) {
    case FILE_TYPE_DISK:
    case FILE_TYPE_PIPE:
        return Destination::FileOrPipe;
    case FILE_TYPE_CHAR:
        return Destination::Device;
    default:
        return Destination::None;
    }
}

// The handle that text for the stream goes to: the C library's own, or where it has none the process's
// standard handle, which AttachToStartingConsole gives a GUI program.
HANDLE HandleOf(std::FILE *stream)
{
    if (const HANDLE handle = LibraryHandle(stream))
        return handle;
    if (stream == stdout)
        return ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (stream == stderr)
        return ::GetStdHandle(STD_ERROR_HANDLE);
    return nullptr;
}

} // namespace

void WriteConsoleText(const QString &text, std::FILE *stream)
{
    std::fflush(stream); // what went through the C library first stays first
    const HANDLE handle = HandleOf(stream);
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && handle != nullptr && ::GetConsoleMode(handle, &mode)) {
        // The console takes UTF-16 whatever its code page; in pieces, since old consoles limit one write.
        const auto *data = reinterpret_cast<const wchar_t *>(text.utf16());
        qsizetype left = text.size();
        while (left > 0) {
            const DWORD piece = static_cast<DWORD>(std::min<qsizetype>(left, 8192));
            DWORD written = 0;
            if (!::WriteConsoleW(handle, data, piece, &written, nullptr) || written == 0)
                break;
            data += written;
            left -= written;
        }
        return;
    }
    // A file or a pipe: UTF-8, with the C library's CR LF line ends of a Windows text stream.
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.data(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

void AttachToStartingConsole()
{
    const Destination output = DestinationOf(stdout);
    const Destination errors = DestinationOf(stderr);
    if (output == Destination::FileOrPipe && errors == Destination::FileOrPipe)
        return; // both were redirected: they go where they were sent
    // A GUI program (WIN32_EXECUTABLE) starts without a console, and Microsoft documents its standard handles
    // as invalid until AttachConsole unless the program that started it passed its own on: a command prompt
    // does so when it redirects one of them, with its console's handle for the other.
    // AttachConsole(ATTACH_PARENT_PROCESS) joins the console of the process that started this one, and fails
    // without making one when that has none (Explorer, the Start menu: no console window appears), or with
    // ERROR_ACCESS_DENIED when this one has a console already (Wine gives a GUI program its parent's).
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::GetLastError() != ERROR_ACCESS_DENIED)
        return;
    // Each stream without a handle gets the console's screen as its standard handle, which WriteConsoleText
    // writes to. The C library's streams cannot take it: they were set up from the handles there were at
    // the start, and reopening one that had none fails in some C libraries (Wine's). A stream that has a
    // handle keeps it, whatever AttachConsole does with the process's standard handles: the C library holds
    // its own.
    for (const auto &[destination, standard] :
        {std::pair {output, STD_OUTPUT_HANDLE}, std::pair {errors, STD_ERROR_HANDLE}}) {
        if (destination != Destination::None)
            continue;
        // Reading too: a console tells its mode (GetConsoleMode) only through a handle that may read.
        const HANDLE screen = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (screen != INVALID_HANDLE_VALUE)
            ::SetStdHandle(standard, screen);
    }
}
