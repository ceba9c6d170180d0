#pragma once

#include "AnsiString.h"

class QString;

// Error codes are the system's own: errno values on POSIX, Windows error codes (GetLastError) on Windows.
// 0 means no error.

// What went wrong with a file, whatever the system: the causes the program words differently.
enum class FileFailure {
    None,
    NotFound,
    PathNotFound,
    AccessDenied,
    Folder,
    NotRegularFile,
    SharingViolation,
    LockViolation,
    InvalidName,
    NameTooLong,
    NotAFolderInPath,
    LinkLoop,
    NetworkGone,
    TooManyInProgram,
    TooManyInSystem,
    InputOutput,
    NoMemory,
    TooLarge,
    DeviceGone,
    Busy,
    TryAgain,
    Virus,
    Other,
};

// The kind of a system error code.
FileFailure FailureKind(int error);

// The system's own text for an error code, as the user's language words it, without a closing full stop.
QString SystemErrorText(int error);

// Why a file could not be opened, in Russian: the common causes in plain words, an uncommon one in words
// with the system's own text after it in parentheses.
AnsiString OpenFailureReason(int error);
