/*
 * Lists files in a wrong encoding with the advice a report must give on Windows: steps in Notepad,
 * a PowerShell command, or both. The function has the same name as the one in
 * AdviceCases_posix.cpp, so only one of them can be linked.
 */
#include "AdviceCases.h"

std::vector<AdviceCase> NativeAdviceCases()
{
    using namespace AdviceFiles;
    // The part shared by the rows that convert a whole file; each adds its own command, which
    // differs in the path and the source encoding.
    const std::string notepad
        = "  Совет: перекодируйте файл: откройте его в Блокноте и сохраните через «Файл» → «Сохранить как» с "
          "кодировкой «ANSI» (в русской Windows это Windows-1251, в других редакторах «Кириллица (Windows)») "
          "или "
          "выполните в PowerShell: ";
    // The commands need the full path, because .NET resolves a relative name against the process's
    // folder, not PowerShell's current location. The range from 3 skips the mark's bytes 0 to 2.
    // Quotes inside the name are doubled, so it's becomes it''s, and $HOME stays literal within
    // single quotes.
    return {
        {"Utf8", "test.txt", utf8,
            {notepad
                + "$f = '%DIR%\\test.txt'; [IO.File]::WriteAllText($f, [IO.File]::ReadAllText($f, "
                  "[Text.Encoding]::UTF8), [Text.Encoding]::GetEncoding(1251))"}},
        {"MarkOnWindows1251", "test.txt", markOnWindows1251,
            {"  Совет: уберите метку в PowerShell: $f = '%DIR%\\test.txt'; $b = [IO.File]::ReadAllBytes($f); "
             "[IO.File]::WriteAllBytes($f, $b[3..($b.Length - 1)]). Не пересохраняйте файл в Блокноте: из-за "
             "метки он прочтёт русские буквы как UTF-8 и испортит их."}},
        {"Utf16WithMark", "test.txt", utf16WithMark,
            {notepad
                + "$f = '%DIR%\\test.txt'; [IO.File]::WriteAllText($f, [IO.File]::ReadAllText($f, "
                  "[Text.Encoding]::Unicode), [Text.Encoding]::GetEncoding(1251))"}},
        {"Utf16LittleEndian", "test.txt", utf16LittleEndian,
            {"  без метки порядка байтов: в Блокноте откройте его с кодировкой «UTF-16 LE», в PowerShell "
             "читайте "
             "его как [Text.Encoding]::Unicode"}},
        {"Utf16BigEndian", "test.txt", utf16BigEndian,
            {"  без метки порядка байтов: в Блокноте откройте его с кодировкой «UTF-16 BE», в PowerShell "
             "читайте "
             "его как [Text.Encoding]::BigEndianUnicode"}},
        // A PowerShell string whatever the name holds: it takes the typographic single quotes for quotes too.
        {"NameWithQuotes", "it's ‘Тест’ $HOME.txt", utf8,
            {notepad
                + "$f = '%DIR%\\it''s ‘‘Тест’’ $HOME.txt'; [IO.File]::WriteAllText($f, "
                  "[IO.File]::ReadAllText($f, [Text.Encoding]::UTF8), [Text.Encoding]::GetEncoding(1251))"}},
    };
}
