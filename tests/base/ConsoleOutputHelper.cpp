// Writes Cyrillic text through the console output of the base to standard output, as the checker does.
#include "base/ConsoleOutput.h"

#include <QString>
#include <clocale>

int main()
{
    std::setlocale(LC_ALL, "");
    WriteConsoleText(QString::fromUtf8("Файл теста «Тест.txt»: ёЁ №\n"), stdout);
    WriteConsoleText(QString::fromUtf8("Вопрос 1 — строка 2\n"), stdout);
    return 0;
}
