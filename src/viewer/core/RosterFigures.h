#pragma once

#include "viewer/core/ClassRoster.h"
#include "viewer/core/JournalFilter.h"
#include "viewer/core/JournalReport.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

// Who of a class's list wrote a test: the attempts' typed names matched to the list by a rule the teacher
// is shown (Rule), and the figures по списку / писали / не писали / не завершили with the names.
struct RosterFigures {
    // A student and class as typed in attempts.
    using Spelling = std::pair<QString, QString>;
    // How a typed name was matched to the list's.
    enum class How {
        Hand, // the teacher matched it
        Key, // the same name but for case, spaces, «ё» and Latin look-alikes
        Words, // the same words in another order: «Иван Сидоров»
        Part, // its words are in one list name only: a surname alone
    };
    // One attempt, as far as the figures need it.
    struct Attempt {
        Spelling spelling;
        bool finished = false; // finished, with a mark
    };
    struct Listed {
        QString name; // as in the list
        std::vector<std::pair<Spelling, How>> typed; // the spellings matched to it
        bool wrote = false; // a finished attempt
        bool started = false; // any attempt
    };

    QString className;
    int schoolYear = 0;
    std::vector<Listed> listed; // in the list's order
    // The class's own spellings matched to no one of the list, for the teacher to match by hand.
    std::vector<Spelling> unmatched;

    // The class «Класс» as the first window shows it before a student types theirs.
    static QString UntouchedClass();
    // How names are matched, for the teacher.
    static QString Rule();

    // The attempts of the class, and those filed under no class or the untouched «Класс», matched to the
    // list. An attempt with no class is matched by its whole name only (or by hand): a surname alone may be
    // another class's.
    static RosterFigures Match(const ClassRoster &roster, const std::vector<Attempt> &attempts);
    // The same for the attempts through the filter (its class is the list's; it should name a test). None
    // when the journal cannot be read; the reason then goes to `error`.
    static std::optional<RosterFigures> Load(
        const QSqlDatabase &db, const JournalFilter &filter, const ClassRoster &roster, QString *error);

    // The school year whose list goes with the filter: that of its last day, else its first, else today's.
    static int SchoolYearOf(const JournalFilter &filter);
    // The figures of the filter's class by its list, for the questions page and the printout; none when no
    // class is chosen, the class has no list for the year, or the journal keeps no lists.
    static std::optional<RosterFigures> OfFilter(const QSqlDatabase &db, const JournalFilter &filter);
    // The same for each class of the attempts through the filter that has a list (the filter's class alone
    // when it names one), in the order of the classes' names.
    static std::vector<RosterFigures> OfClasses(const QSqlDatabase &db, const JournalFilter &filter);

    int Wrote() const;
    int NotFinished() const; // started, none finished
    int NotWritten() const; // no attempt at all
    // The list's names, in its order, of those who wrote (a finished attempt) or not, and started or not.
    QStringList Names(bool wrote, bool started) const;
    // One figure of the list, with the names it counts where it has them: по списку, писали, не писали, не
    // завершили, and the spellings matched to no one (in «»), when there are any.
    struct Figure {
        QString label;
        int count = 0;
        QStringList names;
    };
    std::vector<Figure> Figures() const;
    // The figures as the page and the printout say them, one line each, with the names.
    QStringList Lines() const;
    // The same as a table of three columns (figure, count, names in one cell), for a spreadsheet.
    ReportTable Table() const;
    // The figures in one line, for a page that has little room: "7А: писали 23 из 25 по списку; не писали 1:
    // Петрова Анна; не завершили 1: Сидоров Иван." (a count of none is left out).
    QString Compact() const;
};
