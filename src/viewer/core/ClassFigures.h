#pragma once

#include "viewer/core/AttemptRow.h"
#include "viewer/core/JournalFilter.h"
#include "viewer/core/QuestionStats.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

// What a school reports of a class at one test: each student counted once, on their last or their best
// finished attempt (the teacher chooses); broken-off and void attempts count for nothing. Students are
// told apart by their names' and classes' keys (NameKey), so that a retake typed differently is the same
// student.
struct ClassFigures {
    enum class Basis { Last, Best };

    Basis basis = Basis::Last;
    int students = 0;
    MarkCounts marks; // one mark per student

    // From the attempts of one test. Best: the highest mark, then the highest per cent, then the later.
    static ClassFigures Count(const std::vector<AttemptRow> &attempts, Basis basis);
    // For the attempts through the filter, which should name a test. None when the journal cannot be read;
    // the reason then goes to `error`.
    static std::optional<ClassFigures> Load(
        const QSqlDatabase &db, const JournalFilter &filter, Basis basis, QString *error);
    // For each student of the attempts, the one attempt the figures count, in the attempts' order.
    static std::vector<AttemptRow> Chosen(const std::vector<AttemptRow> &attempts, Basis basis);

    // "средний балл", two decimals with a comma: "3,84"; "—" without a student.
    QString Average() const;
    // "успеваемость", the share with 3, 4 or 5: "91,7 %".
    QString Success() const;
    // "качество знаний", the share with 4 or 5.
    QString Quality() const;
    // "по последней попытке" or "по лучшей попытке".
    QString BasisText() const;
    // The figures as a table of two columns, for the page, the printout and the CSV file.
    std::vector<std::pair<QString, QString>> Lines() const;
    // The same in one sentence.
    QString Sentence() const;
};
