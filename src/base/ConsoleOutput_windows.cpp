#include "ConsoleOutput.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <io.h>
#include <iterator>
#include <string_view>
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

// The variable that asks for UTF-8 in a file or a pipe whatever the console's code page, for a tool that
// reads UTF-8 (a script, a newer PowerShell).
bool Utf8Asked()
{
    wchar_t value[8] = {};
    const DWORD length
        = ::GetEnvironmentVariableW(L"TESTMARK_UTF8", value, static_cast<DWORD>(std::size(value)));
    return length > 0 && length < std::size(value) && std::wstring_view(value) != L"0";
}

// What a person's tools read a file or a pipe in: type, more and find in a command prompt, and Windows
// PowerShell, read a program's output in the console's code page (866 in a Russian one). Without a console
// there is no such reader to serve: UTF-8, as on every other system.
UINT RedirectedCodePage()
{
    if (Utf8Asked())
        return CP_UTF8;
    const UINT page = ::GetConsoleOutputCP();
    return page == 0 ? CP_UTF8 : page;
}

// The plain stand-in for a typographic character that a console's code page lacks (866 has no quotation
// marks and no dashes), so that a report still reads well; anything else it lacks becomes "?".
const char *StandIn(char16_t character)
{
    switch (character) {
    case u'\u00AB': // «
    case u'\u00BB': // »
    case u'\u201C':
    case u'\u201D':
    case u'\u201E':
        return "\"";
    case u'\u2018':
    case u'\u2019':
        return "'";
    case u'\u2013':
    case u'\u2014':
        return "-";
    case u'\u2026':
        return "...";
    case u'\u2116': // №
        return "N";
    default:
        return "?";
    }
}

// The text in the code page, or empty with *lacking set when the page cannot hold all of it.
QByteArray Converted(const wchar_t *text, int length, UINT page, bool *lacking)
{
    BOOL usedDefault = FALSE;
    const DWORD flags = page == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL *used = page == CP_UTF8 ? nullptr : &usedDefault;
    const int size = ::WideCharToMultiByte(page, flags, text, length, nullptr, 0, nullptr, used);
    QByteArray bytes(size, '\0');
    if (size > 0)
        ::WideCharToMultiByte(page, flags, text, length, bytes.data(), size, nullptr, used);
    *lacking = usedDefault != FALSE || (size == 0 && length > 0);
    return bytes;
}

QByteArray InCodePage(const QString &text, UINT page)
{
    if (page == CP_UTF8)
        return text.toUtf8();
    const auto *data = reinterpret_cast<const wchar_t *>(text.utf16());
    bool lacking = false;
    QByteArray whole = Converted(data, static_cast<int>(text.size()), page, &lacking);
    if (!lacking)
        return whole;
    // Character by character only when the page lacks one: a long listing of Cyrillic names has none.
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair
            = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const QByteArray one = Converted(data + i, pair ? 2 : 1, page, &lacking);
        bytes += lacking ? QByteArray(StandIn(text.at(i).unicode())) : one;
        if (pair)
            ++i;
    }
    return bytes;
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
    // A file or a pipe, with the C library's CR LF line ends of a Windows text stream.
    const QByteArray bytes = InCodePage(text, RedirectedCodePage());
    std::fwrite(bytes.data(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

void AttachToStartingConsole()
{
    const Destination output = DestinationOf(stdout);
    const Destination errors = DestinationOf(stderr);
    // Both redirected, they go where they were sent; the console is joined all the same, since its code
    // page is the one the prompt's tools read them in.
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
