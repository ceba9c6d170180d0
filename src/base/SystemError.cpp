/*
 * Builds the Russian reason shown when a file cannot be opened. OpenFailureReason has FailureKind
 * reduce the system's code to a FileFailure, and WordsFor picks the phrase for it. SystemErrorText
 * is asked only when that phrase is marked as needing the system's text. No error code of either
 * system is named here, so the wording stays the same on both.
 */
#include "SystemError.h"

#include "Win1251.h"

#include <QString>

namespace {

struct Words {
    AnsiString words;
    bool systemText; // the system's own text follows: the words alone may not say enough
};

// The switch names each FileFailure and has no default, so a compiler that checks enum switches
// can point out a newly added kind that has no words yet.
Words WordsFor(FileFailure kind)
{
    switch (kind) {
    case FileFailure::NotFound:
        return {"такого файла нет"_ansi, false};
    case FileFailure::AccessDenied:
        return {"нет права на чтение"_ansi, false};
    case FileFailure::Folder:
        return {"это папка, а не файл"_ansi, false};
    case FileFailure::NotRegularFile:
        return {"это не обычный файл"_ansi, false};
    case FileFailure::PathNotFound:
        return {"нет такой папки на пути к файлу"_ansi, true};
    case FileFailure::SharingViolation:
        return {"файл открыт в другой программе, и она не даёт его читать"_ansi, true};
    case FileFailure::LockViolation:
        return {"часть файла заблокирована другой программой"_ansi, true};
    case FileFailure::InvalidName:
        return {"недопустимое имя файла или пути"_ansi, true};
    case FileFailure::NameTooLong:
        return {"слишком длинное имя файла или пути"_ansi, true};
    case FileFailure::NotAFolderInPath:
        return {"часть пути — не папка"_ansi, true};
    case FileFailure::LinkLoop:
        return {"ссылки на пути ведут по кругу"_ansi, true};
    case FileFailure::NetworkGone:
        return {"сетевая папка недоступна"_ansi, true};
    case FileFailure::TooManyInProgram:
        return {"программа открыла слишком много файлов"_ansi, true};
    case FileFailure::TooManyInSystem:
        return {"в системе открыто слишком много файлов"_ansi, true};
    case FileFailure::InputOutput:
        return {"ошибка ввода-вывода при чтении с диска"_ansi, true};
    case FileFailure::NoMemory:
        return {"не хватает памяти"_ansi, true};
    case FileFailure::TooLarge:
        return {"файл слишком велик"_ansi, true};
    case FileFailure::DeviceGone:
        return {"устройство недоступно"_ansi, true};
    case FileFailure::Busy:
        return {"файл занят другой программой"_ansi, true};
    case FileFailure::TryAgain:
        return {"система не дала открыть файл сейчас, попробуйте ещё раз"_ansi, true};
    case FileFailure::Virus:
        return {"антивирус не даёт открыть файл"_ansi, true};
    // None shares the general phrase, so code 0 also reads as a failure: ask for a reason only
    // after an open has failed.
    case FileFailure::None:
    case FileFailure::Other:
        break;
    }
    return {"система не дала открыть файл"_ansi, true};
}

} // namespace

AnsiString OpenFailureReason(int error)
{
    const Words words = WordsFor(FailureKind(error));
    if (!words.systemText)
        return words.words;
    // On POSIX, ENOENT has already returned the bare phrase above, while EIO gets its phrase
    // followed by the strerror_r text in parentheses.
    return words.words + " ("_ansi + Win1251::FromDisplay(SystemErrorText(error)) + ")"_ansi;
}
