#include "ReasonCases.h"

#include "base/RegularFileCodes_windows.h"

#include <windows.h>

std::vector<ReasonCase> NativeReasonCases()
{
    return {
        {"FileNotFound", ERROR_FILE_NOT_FOUND, FileFailure::NotFound, "такого файла нет", false},
        {"PathNotFound", ERROR_PATH_NOT_FOUND, FileFailure::PathNotFound, "нет такой папки на пути к файлу",
            true},
        {"NoSuchDrive", ERROR_INVALID_DRIVE, FileFailure::PathNotFound, "нет такой папки на пути к файлу",
            true},
        {"AccessDenied", ERROR_ACCESS_DENIED, FileFailure::AccessDenied, "нет права на чтение", false},
        {"NetworkAccessDenied", ERROR_NETWORK_ACCESS_DENIED, FileFailure::AccessDenied, "нет права на чтение",
            false},
        {"Folder", static_cast<int>(RegularFileCodes::Folder), FileFailure::Folder, "это папка, а не файл",
            false},
        {"NotARegularFile", static_cast<int>(RegularFileCodes::NotRegularFile), FileFailure::NotRegularFile,
            "это не обычный файл", false},
        {"SharingViolation", ERROR_SHARING_VIOLATION, FileFailure::SharingViolation,
            "файл открыт в другой программе, и она не даёт его читать", true},
        {"LockViolation", ERROR_LOCK_VIOLATION, FileFailure::LockViolation,
            "часть файла заблокирована другой программой", true},
        {"InvalidName", ERROR_INVALID_NAME, FileFailure::InvalidName, "недопустимое имя файла или пути",
            true},
        {"BadPathName", ERROR_BAD_PATHNAME, FileFailure::InvalidName, "недопустимое имя файла или пути",
            true},
        {"NameTooLong", ERROR_FILENAME_EXCED_RANGE, FileFailure::NameTooLong,
            "слишком длинное имя файла или пути", true},
        {"PartOfThePathIsNotAFolder", ERROR_DIRECTORY, FileFailure::NotAFolderInPath, "часть пути — не папка",
            true},
        {"LinkCannotBeResolved", ERROR_CANT_RESOLVE_FILENAME, FileFailure::LinkLoop,
            "ссылки на пути ведут по кругу", true},
        {"NetworkPathGone", ERROR_BAD_NETPATH, FileFailure::NetworkGone, "сетевая папка недоступна", true},
        {"NetworkNameDeleted", ERROR_NETNAME_DELETED, FileFailure::NetworkGone, "сетевая папка недоступна",
            true},
        {"DriveNotReady", ERROR_NOT_READY, FileFailure::DeviceGone, "устройство недоступно", true},
        {"DeviceNotConnected", ERROR_DEVICE_NOT_CONNECTED, FileFailure::DeviceGone, "устройство недоступно",
            true},
        {"TooManyFilesInTheProgram", ERROR_TOO_MANY_OPEN_FILES, FileFailure::TooManyInProgram,
            "программа открыла слишком много файлов", true},
        {"NoMemory", ERROR_NOT_ENOUGH_MEMORY, FileFailure::NoMemory, "не хватает памяти", true},
        {"FileTooLarge", ERROR_FILE_TOO_LARGE, FileFailure::TooLarge, "файл слишком велик", true},
        {"Busy", ERROR_BUSY, FileFailure::Busy, "файл занят другой программой", true},
        {"DiskError", ERROR_CRC, FileFailure::InputOutput, "ошибка ввода-вывода при чтении с диска", true},
        {"Virus", 225, // ERROR_VIRUS_INFECTED, which MinGW's headers lack
            FileFailure::Virus, "антивирус не даёт открыть файл", true},
        {"AnyOther", ERROR_INVALID_FUNCTION, FileFailure::Other, "система не дала открыть файл", true},
    };
}
