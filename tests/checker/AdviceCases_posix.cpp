/*
 * Lists files in a wrong encoding with the shell commands that a POSIX system's report must advise
 * for them. AdviceCases_windows.cpp defines the same function, so a program can link only one of
 * the two.
 */
#include "AdviceCases.h"

std::vector<AdviceCase> NativeAdviceCases()
{
    using namespace AdviceFiles;
    // The result goes to a second file, since redirecting into the source would empty it before it
    // is read, and mv runs only if the conversion succeeded. "tail -c +4" starts at the fourth
    // byte, so it drops the three-byte mark EF BB BF.
    return {
        {"Utf8", "test.txt", utf8,
            {"  Совет: перекодируйте файл: iconv -f UTF-8 -t CP1251//TRANSLIT 'test.txt' > 'test.txt.1251' "
             "&& mv "
             "'test.txt.1251' 'test.txt'"}},
        {"MarkOnWindows1251", "test.txt", markOnWindows1251,
            {"  Совет: уберите метку: tail -c +4 'test.txt' > 'test.txt.1251' && mv 'test.txt.1251' "
             "'test.txt'"}},
        {"Utf16WithMark", "test.txt", utf16WithMark,
            {"  Совет: перекодируйте файл: iconv -f UTF-16 -t CP1251//TRANSLIT 'test.txt' > 'test.txt.1251' "
             "&& mv "
             "'test.txt.1251' 'test.txt'"}},
        {"Utf16LittleEndian", "test.txt", utf16LittleEndian,
            {"  без метки порядка байтов: укажите iconv -f UTF-16LE"}},
        {"Utf16BigEndian", "test.txt", utf16BigEndian,
            {"  без метки порядка байтов: укажите iconv -f UTF-16BE"}},
        // Quoted for the shell whatever the name holds.
        {"NameWithAQuote", "it's $HOME.txt", utf8,
            {"  Совет: перекодируйте файл: iconv -f UTF-8 -t CP1251//TRANSLIT 'it'\\''s $HOME.txt' > "
             "'it'\\''s $HOME.txt.1251' && mv 'it'\\''s $HOME.txt.1251' 'it'\\''s $HOME.txt'"}},
        // Not taken for an option by iconv, tail and mv.
        {"NameLikeAnOption", "-x.txt", markOnWindows1251,
            {"  Совет: уберите метку: tail -c +4 './-x.txt' > './-x.txt.1251' && mv './-x.txt.1251' "
             "'./-x.txt'"}},
    };
}
