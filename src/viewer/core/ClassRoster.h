#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// A class's list of students for one school year, as the teacher pasted or imported it, kept in the journal
// (tables rosters and roster_matches) with the names the teacher matched to it by hand. A Russian school
// year begins on 1 September and is named by the year it begins in.
struct ClassRoster {
    // A name as typed in attempts, with the class as typed, and the list's name a teacher matched it to.
    struct HandMatch {
        QString typedStudent;
        QString typedClass;
        QString listed; // empty: the match was undone
        bool operator==(const HandMatch &) const = default;
    };

    // The most the journal keeps: characters of a class's name, of one student's name, of the whole list.
    static constexpr int LongestClass = 255;
    static constexpr int LongestName = 1000;
    static constexpr int LongestList = 100000;

    QString className; // as the teacher typed it
    int schoolYear = 0;
    QStringList students; // in the list's order
    std::vector<HandMatch> matches; // the last one of each typed name and class; undone ones left out

    // The school year a day falls in.
    static int SchoolYearOf(const QDate &date);
    // "2026/27".
    static QString SchoolYearText(int year);

    // A file's text: UTF-8 (with or without its mark), or else Windows-1251, as a spreadsheet on a Russian
    // Windows saves CSV.
    static QString DecodeFile(const QByteArray &bytes);
    // The names of a pasted or imported text: one a line, or a spreadsheet's rows (";", "," or a tab between
    // cells, quotes as CSV has them), whose column of names is the one with the most cells holding letters.
    // Empty lines, a heading row ("ФИО", "Фамилия, имя", "Ученик"…) and names met again are left out.
    static QStringList ReadNames(const QString &text);
    // The names of a file, read as above; none with a Russian reason when it cannot be read or is far too
    // long for a class's list.
    static std::optional<QStringList> ReadFile(const QString &path, QString *error);

    // Stores the list as the class's newest for its year. False with a Russian reason when the class or the
    // list is empty or too long, the journal has no lists (an older one on the server), or the database
    // refuses, such as for a role that is not the teachers'.
    static bool Save(QSqlDatabase &db, const ClassRoster &roster, QString *error);
    // Stores a match by hand of a typed name to one of the list's names (or undoes it, with an empty name).
    static bool SaveMatch(
        QSqlDatabase &db, const QString &className, int schoolYear, const HandMatch &match, QString *error);
    // The class's newest list of that year and its matches; without students when there is none. None when
    // the journal cannot be read; the reason then goes to `error`.
    static std::optional<ClassRoster> Load(
        const QSqlDatabase &db, const QString &className, int schoolYear, QString *error);
};
