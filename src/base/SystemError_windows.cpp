/*
 * Windows side of the error translation: FailureKind sorts GetLastError values and the two
 * RegularFileCodes into the shared FileFailure kinds, and SystemErrorText fetches the system's
 * wording. Both take the int that RegularFile returns and cast it back to DWORD, the type of the
 * system's codes. Neither keeps any state.
 */
#include "SystemError.h"

#include "RegularFileCodes_windows.h"

#include <QString>
#include <windows.h>

namespace {
// Antivirus refusals, which MinGW's headers lack.
constexpr DWORD VirusInfected = 225; // ERROR_VIRUS_INFECTED
constexpr DWORD VirusDeleted = 226; // ERROR_VIRUS_DELETED
} // namespace

// Several codes may share one kind, and a code not listed becomes Other, whose phrase is followed
// by the system's text. TooManyInSystem and TryAgain are not produced here.
FileFailure FailureKind(int error)
{
    switch (static_cast<DWORD>(error)) {
    case ERROR_SUCCESS:
        return FileFailure::None;
    case ERROR_FILE_NOT_FOUND:
        return FileFailure::NotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
        return FileFailure::PathNotFound;
    // RegularFile::Open has already replaced this code with RegularFileCodes::Folder where the
    // attributes showed a folder.
    case ERROR_ACCESS_DENIED:
    case ERROR_NETWORK_ACCESS_DENIED:
        return FileFailure::AccessDenied;
    case RegularFileCodes::Folder:
        return FileFailure::Folder;
    case RegularFileCodes::NotRegularFile:
        return FileFailure::NotRegularFile;
    case ERROR_SHARING_VIOLATION:
        return FileFailure::SharingViolation;
    case ERROR_LOCK_VIOLATION:
        return FileFailure::LockViolation;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
        return FileFailure::InvalidName;
    case ERROR_FILENAME_EXCED_RANGE:
        return FileFailure::NameTooLong;
    case ERROR_DIRECTORY:
        return FileFailure::NotAFolderInPath;
    case ERROR_CANT_RESOLVE_FILENAME:
        return FileFailure::LinkLoop;
    case ERROR_BAD_NETPATH:
    case ERROR_NETNAME_DELETED:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_BAD_NET_NAME:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_NETWORK_UNREACHABLE:
    case ERROR_NO_NET_OR_BAD_PATH:
    case ERROR_REM_NOT_LIST:
        return FileFailure::NetworkGone;
    case ERROR_TOO_MANY_OPEN_FILES:
        return FileFailure::TooManyInProgram;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_IO_DEVICE:
        return FileFailure::InputOutput;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES:
        return FileFailure::NoMemory;
    case ERROR_FILE_TOO_LARGE:
        return FileFailure::TooLarge;
    case ERROR_NOT_READY:
    case ERROR_DEVICE_NOT_CONNECTED:
        return FileFailure::DeviceGone;
    case ERROR_BUSY:
        return FileFailure::Busy;
    case VirusInfected:
    case VirusDeleted:
        return FileFailure::Virus;
    default:
        return FileFailure::Other;
    }
}

QString SystemErrorText(int error)
{
    // With ALLOCATE_BUFFER the system allocates the text and stores its address here, hence the
    // cast of a pointer to this pointer; LocalFree must release it. IGNORE_INSERTS leaves
    // placeholders such as %1 alone, as no arguments are passed for them.
    wchar_t *text = nullptr;
    // In the user's language; the codes of this program's own (RegularFileCodes) have no text.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    QString result;
    if (length > 0 && text)
        result = QString::fromWCharArray(text, static_cast<qsizetype>(length)).trimmed();
    if (text)
        ::LocalFree(text);
    // System messages usually end with a line break, so the full stop is found only after
    // trimmed() has removed it.
    if (result.endsWith(QLatin1Char('.')))
        result.chop(1);
    // A code without text still gives something to report: RegularFileCodes::Folder, 0x20000001,
    // would read "код ошибки 536870913".
    if (result.isEmpty())
        result = QStringLiteral("код ошибки %1").arg(static_cast<DWORD>(error));
    return result;
}
