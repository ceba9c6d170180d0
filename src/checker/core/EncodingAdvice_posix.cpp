/*
 * Builds the shell commands that a warning gives as advice, with the file's name quoted to be
 * pasted as it stands; each command writes a neighbour "<name>.1251" first and moves it over the
 * original only if that succeeded.
 */
#include "checker/core/EncodingAdvice.h"

#include "base/FilePath.h"

namespace EncodingAdvice {

namespace {

// For a POSIX shell, whatever the name holds; a name that begins with "-" is not taken for an option.
QString ShellQuoted(const std::string &path)
{
    QString text = FilePathToText(path);
    if (text.startsWith(QLatin1Char('-')))
        text.prepend(QStringLiteral("./"));
    // A quote can't stand inside single quotes, so it's closed, escaped and reopened: it's becomes
    // 'it'\''s'.
    text.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

} // namespace

QString Convert(Encoding encoding, const std::string &path)
{
    return QStringLiteral("Перекодируйте файл: iconv -f %1 -t CP1251//TRANSLIT %2 > %3 && mv %3 %2")
        .arg(encoding == Encoding::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("UTF-16"),
            ShellQuoted(path), ShellQuoted(path + ".1251"));
}

QString DropByteOrderMark(const std::string &path)
{
    // tail counts bytes from 1, so +4 skips the three-byte mark.
    return QStringLiteral("Уберите метку: tail -c +4 %1 > %2 && mv %2 %1")
        .arg(ShellQuoted(path), ShellQuoted(path + ".1251"));
}

QString Utf16Order(bool littleEndian)
{
    return QStringLiteral("без метки порядка байтов: укажите iconv -f %1")
        .arg(littleEndian ? QStringLiteral("UTF-16LE") : QStringLiteral("UTF-16BE"));
}

} // namespace EncodingAdvice
