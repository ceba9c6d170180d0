#pragma once

// What testmark and testmark-journal write for a person, where a person reads it: the cases that
// ConsoleTextTest_posix.cpp runs on a terminal in a locale's code set and ConsoleTextTest_windows.cpp on a
// console of the test's own, into a file in that console's code page. Through pipes the other tests of the
// programs read the same texts as UTF-8.

#include "JournalFixture.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <ostream>

// Made whole while the current folder is the one the tests start in: under Wine a path without a drive
// letter is on the current folder's drive.
inline const QString testmarkPath = QFileInfo(QStringLiteral(TESTMARK_PATH)).absoluteFilePath();
inline const QString journalPath = QFileInfo(QStringLiteral(TESTMARK_JOURNAL_PATH)).absoluteFilePath();

enum class Said { Output, Errors };

struct TextCase {
    const char *name;
    const QString *program;
    QStringList arguments; // "JOURNAL" stands for a journal that holds one attempt
    Said where;
    int exitCode;
    const char *text; // a line, or a piece of one, that arrives there
};

inline void PrintTo(const TextCase &c, std::ostream *out)
{
    *out << c.name;
}

inline const TextCase textCases[] = {
    {"TestmarkHelp", &testmarkPath, {"--help"}, Said::Output, 0, "Использование: testmark [--journal URI]"},
    {"TestmarkVersion", &testmarkPath, {"--version"}, Said::Output, 0, "testmark " TESTMARK_VERSION},
    {"JournalHelp", &journalPath, {"--help"}, Said::Output, 0,
        "Использование: testmark-journal [--journal URI] [--tests ПАПКА]..."},
    {"JournalVersion", &journalPath, {"--version"}, Said::Output, 0, "testmark-journal " TESTMARK_VERSION},
    {"JournalList", &journalPath, {"--list", "--journal", "JOURNAL"}, Said::Output, 0, "Иванов Пётр"},
    {"JournalNothingFound", &journalPath, {"--list", "--class", "7В", "--journal", "JOURNAL"}, Said::Errors,
        1, "testmark-journal: попыток не найдено"},
    {"JournalBadArgument", &journalPath, {"--list", "--all"}, Said::Errors, 2,
        "testmark-journal: лишний или неизвестный аргумент «--all»; справка: testmark-journal --help"},
};

// A journal with one attempt of a Cyrillic name, for --list.
class ListedJournal {
public:
    ListedJournal()
    {
        m_journal.CreateSchema();
        m_journal.Add({.startedAt = "2026-03-10T09:00:00Z", .student = "Иванов Пётр", .className = "7Б"});
    }

    QStringList Arguments(const QStringList &arguments) const
    {
        QStringList filled;
        for (const QString &argument : arguments)
            filled << (argument == QLatin1String("JOURNAL") ? m_journal.UriText() : argument);
        return filled;
    }

private:
    TestJournal m_journal;
};
