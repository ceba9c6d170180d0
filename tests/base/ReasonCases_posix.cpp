/*
 * Lists errno values with the kind of failure and the Russian words expected for each. The Windows
 * table defines the same function, so a program can link only one of the two.
 */
#include "ReasonCases.h"

#include <cerrno>

std::vector<ReasonCase> NativeReasonCases()
{
    // EACCES and EPERM share one kind and one wording. The first five reasons stand alone, while
    // the others carry the system's own text too. EDOM stands for a code with no kind of its own,
    // which must fall back to Other and still show the system's text.
    return {
        {"Missing", ENOENT, FileFailure::NotFound, "такого файла нет", false},
        {"NoRight", EACCES, FileFailure::AccessDenied, "нет права на чтение", false},
        {"NotPermitted", EPERM, FileFailure::AccessDenied, "нет права на чтение", false},
        {"Folder", EISDIR, FileFailure::Folder, "это папка, а не файл", false},
        {"NotARegularFile", EINVAL, FileFailure::NotRegularFile, "это не обычный файл", false},
        {"LoopOfLinks", ELOOP, FileFailure::LinkLoop, "ссылки на пути ведут по кругу", true},
        {"NameTooLong", ENAMETOOLONG, FileFailure::NameTooLong, "слишком длинное имя файла или пути", true},
        {"PartOfThePathIsAFile", ENOTDIR, FileFailure::NotAFolderInPath, "часть пути — не папка", true},
        {"TooManyFilesInTheProgram", EMFILE, FileFailure::TooManyInProgram,
            "программа открыла слишком много файлов", true},
        {"TooManyFilesInTheSystem", ENFILE, FileFailure::TooManyInSystem,
            "в системе открыто слишком много файлов", true},
        {"InputOutputError", EIO, FileFailure::InputOutput, "ошибка ввода-вывода при чтении с диска", true},
        {"NetworkFileGone", ESTALE, FileFailure::NetworkGone, "сетевая папка недоступна", true},
        {"Busy", ETXTBSY, FileFailure::Busy, "файл занят другой программой", true},
        {"AnyOther", EDOM, FileFailure::Other, "система не дала открыть файл", true},
    };
}
