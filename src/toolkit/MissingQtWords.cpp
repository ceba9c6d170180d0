/*
 * Looks up a few Russian words by context and exact source text, and returns a null string for the
 * rest so that Qt asks its other translators.
 */
#include "MissingQtWords.h"

#include <cstring>

MissingQtWords::MissingQtWords(QObject *parent)
    : QTranslator(parent)
{ }

QString MissingQtWords::translate(const char *context, const char *sourceText, const char *, int) const
{
    if (!context || !sourceText)
        return {};
    if (std::strcmp(context, "QPlatformTheme") == 0 && std::strcmp(sourceText, "OK") == 0)
        return QStringLiteral("ОК");
    if (std::strcmp(context, "QAbstractFileIconProvider") != 0)
        return {};
    // Keys are texts before their argument is filled in: "%1 File" gives "Файл %1", and the caller
    // then inserts the suffix.
    static const struct {
        const char *english;
        const char *russian;
    } Words[] = {
        {"Folder", "Папка"},
        {"File Folder", "Папка"},
        {"Drive", "Диск"},
        {"Shortcut", "Ярлык"},
        {"File", "Файл"},
        {"%1 File", "Файл %1"},
    };
    for (const auto &word : Words) {
        if (std::strcmp(sourceText, word.english) == 0)
            return QString::fromUtf8(word.russian);
    }
    return {};
}
