/*
 * Builds the shell commands that convert a file or strip its mark, quoting the path and the
 * temporary name beside it.
 */
#include "checker/core/EncodingAdvice.h"

namespace EncodingAdvice {

namespace {

// For a POSIX shell, whatever the name holds.
QString ShellQuoted(const std::string &path)
{
    QString text = QString::fromLocal8Bit(path.c_str());
    // A quote cannot stand inside single quotes, so each one closes them, adds an escaped quote
    // and reopens them: it's becomes 'it'\''s'.
    text.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

} // namespace

QString Convert(const QString &encoding, const std::string &path)
{
    return QStringLiteral("Перекодируйте файл: iconv -f %1 -t CP1251//TRANSLIT %2 > %3 && mv %3 %2")
        .arg(encoding, ShellQuoted(path), ShellQuoted(path + ".1251"));
}

QString DropByteOrderMark(const std::string &path)
{
    // tail counts bytes from 1, so +4 skips the three bytes of the mark; mv runs only if tail
    // succeeded.
    return QStringLiteral("Уберите метку: tail -c +4 %1 > %2 && mv %2 %1")
        .arg(ShellQuoted(path), ShellQuoted(path + ".1251"));
}

QString Utf16Order(bool littleEndian)
{
    return QStringLiteral("без метки порядка байтов: укажите iconv -f %1")
        .arg(littleEndian ? QStringLiteral("UTF-16LE") : QStringLiteral("UTF-16BE"));
}

} // namespace EncodingAdvice
