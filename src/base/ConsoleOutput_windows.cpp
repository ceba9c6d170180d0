#include "ConsoleOutput.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <io.h>
#include <windows.h>

void WriteConsoleText(const QString &text, std::FILE *stream)
{
    std::fflush(stream); // what went through the C library first stays first
    const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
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
