#include "SystemError.h"

#include "Win1251.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>
#include <langinfo.h>

QString DecodeInCodeset(const QByteArray &bytes, const char *codeset)
{
    if (codeset && *codeset) {
        QStringDecoder decoder(codeset);
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    return QString::fromUtf8(bytes);
}

QString SystemErrorText(int error)
{
    char buffer[256] = {};
    // The GNU strerror_r: thread-safe, and it may return a static text instead of filling the buffer.
    const char *text = ::strerror_r(error, buffer, sizeof buffer);
    return DecodeInCodeset(QByteArray(text ? text : ""), ::nl_langinfo(CODESET));
}

namespace {

AnsiString WithSystemText(const AnsiString &reason, int error)
{
    return reason + " ("_ansi + Win1251::FromDisplay(SystemErrorText(error)) + ")"_ansi;
}

} // namespace

AnsiString OpenFailureReason(int error)
{
    switch (error) {
    case ENOENT:
        return "такого файла нет"_ansi;
    case EACCES:
    case EPERM:
        return "нет права на чтение"_ansi;
    case EISDIR:
        return "это папка, а не файл"_ansi;
    case EINVAL:
        return "это не обычный файл"_ansi;
    case ELOOP:
        return WithSystemText("ссылки на пути ведут по кругу"_ansi, error);
    case ENAMETOOLONG:
        return WithSystemText("слишком длинное имя файла или пути"_ansi, error);
    case ENOTDIR:
        return WithSystemText("часть пути — не папка"_ansi, error);
    case EMFILE:
        return WithSystemText("программа открыла слишком много файлов"_ansi, error);
    case ENFILE:
        return WithSystemText("в системе открыто слишком много файлов"_ansi, error);
    case EIO:
        return WithSystemText("ошибка ввода-вывода при чтении с диска"_ansi, error);
    case ENOMEM:
        return WithSystemText("не хватает памяти"_ansi, error);
    case EOVERFLOW:
    case EFBIG:
        return WithSystemText("файл слишком велик"_ansi, error);
    case ENXIO:
    case ENODEV:
        return WithSystemText("устройство недоступно"_ansi, error);
    case ETXTBSY:
    case EBUSY:
        return WithSystemText("файл занят другой программой"_ansi, error);
    case EAGAIN:
    case EINTR:
        return WithSystemText("система не дала открыть файл сейчас, попробуйте ещё раз"_ansi, error);
    default:
        return WithSystemText("система не дала открыть файл"_ansi, error);
    }
}
