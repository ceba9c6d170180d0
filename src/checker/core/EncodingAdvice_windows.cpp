#include "checker/core/EncodingAdvice.h"

#include "base/FilePath.h"

#include <QDir>
#include <QFileInfo>

namespace EncodingAdvice {

namespace {

// The file's full path as a PowerShell string. Full, since .NET's file functions take a relative path from
// the process's folder, not from the folder PowerShell was moved to; PowerShell takes the typographic single
// quotes for quotes too, and each of them is doubled like the plain one.
QString PowerShellQuoted(const std::string &path)
{
    const QString full = QDir::toNativeSeparators(QFileInfo(FilePathToText(path)).absoluteFilePath());
    QString quoted = QStringLiteral("'");
    for (const QChar c : full) {
        quoted += c;
        if (c == QLatin1Char('\'') || (c.unicode() >= 0x2018 && c.unicode() <= 0x201B))
            quoted += c;
    }
    return quoted + QLatin1Char('\'');
}

} // namespace

// Notepad on every Windows; PowerShell for what Notepad cannot do. The commands use .NET's own file
// functions, which Windows PowerShell 5 and PowerShell 7 share (their -Encoding names differ).
QString Convert(Encoding encoding, const std::string &path)
{
    return QStringLiteral("Перекодируйте файл: откройте его в Блокноте и сохраните через «Файл» → «Сохранить "
                          "как» с кодировкой «ANSI» (в русской Windows это Windows-1251, в других редакторах "
                          "«Кириллица (Windows)») или выполните в PowerShell: $f = %1; "
                          "[IO.File]::WriteAllText($f, [IO.File]::ReadAllText($f, %2), "
                          "[Text.Encoding]::GetEncoding(1251))")
        .arg(PowerShellQuoted(path),
            encoding == Encoding::Utf8 ? QStringLiteral("[Text.Encoding]::UTF8")
                                       : QStringLiteral("[Text.Encoding]::Unicode"));
}

// Notepad takes the mark for UTF-8 and would spoil the Windows-1251 letters after it.
QString DropByteOrderMark(const std::string &path)
{
    return QStringLiteral("Уберите метку в PowerShell: $f = %1; $b = [IO.File]::ReadAllBytes($f); "
                          "[IO.File]::WriteAllBytes($f, $b[3..($b.Length - 1)]). Не пересохраняйте файл в "
                          "Блокноте: из-за метки он прочтёт русские буквы как UTF-8 и испортит их.")
        .arg(PowerShellQuoted(path));
}

QString Utf16Order(bool littleEndian)
{
    return QStringLiteral("без метки порядка байтов: в Блокноте откройте его с кодировкой «%1», в PowerShell "
                          "читайте его как %2")
        .arg(littleEndian ? QStringLiteral("UTF-16 LE") : QStringLiteral("UTF-16 BE"),
            littleEndian ? QStringLiteral("[Text.Encoding]::Unicode")
                         : QStringLiteral("[Text.Encoding]::BigEndianUnicode"));
}

} // namespace EncodingAdvice
