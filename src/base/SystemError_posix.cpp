#include "SystemError.h"

#include "Codeset.h"

#include <QByteArray>
#include <QString>
#include <cerrno>
#include <cstring>
#include <langinfo.h>

FileFailure FailureKind(int error)
{
    switch (error) {
    case 0:
        return FileFailure::None;
    case ENOENT:
        return FileFailure::NotFound;
    case EACCES:
    case EPERM:
        return FileFailure::AccessDenied;
    case EISDIR:
        return FileFailure::Folder;
    case EINVAL: // what RegularFile says of a FIFO, a device or a socket
        return FileFailure::NotRegularFile;
    case ELOOP:
        return FileFailure::LinkLoop;
    case ENAMETOOLONG:
        return FileFailure::NameTooLong;
    case ENOTDIR:
        return FileFailure::NotAFolderInPath;
    case EMFILE:
        return FileFailure::TooManyInProgram;
    case ENFILE:
        return FileFailure::TooManyInSystem;
    case EIO:
        return FileFailure::InputOutput;
    case ENOMEM:
        return FileFailure::NoMemory;
    case EOVERFLOW:
    case EFBIG:
        return FileFailure::TooLarge;
    case ENXIO:
    case ENODEV:
        return FileFailure::DeviceGone;
    case ESTALE: // a network file system's file that the server no longer knows
    case EHOSTDOWN:
    case EHOSTUNREACH:
        return FileFailure::NetworkGone;
    case ETXTBSY:
    case EBUSY:
        return FileFailure::Busy;
    case EAGAIN:
    case EINTR:
        return FileFailure::TryAgain;
    default:
        return FileFailure::Other;
    }
}

QString SystemErrorText(int error)
{
    char buffer[256] = {};
    // The GNU strerror_r: thread-safe, and it may return a static text instead of filling the buffer. Its
    // bytes are in the locale's code set (KOI8-R, Windows-1251, UTF-8 …), not necessarily UTF-8.
    const char *text = ::strerror_r(error, buffer, sizeof buffer);
    return DecodeInCodeset(QByteArray(text ? text : ""), ::nl_langinfo(CODESET));
}
