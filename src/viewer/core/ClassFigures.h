#pragma once

#include "viewer/core/AttemptRow.h"
#include "viewer/core/JournalFilter.h"
#include "viewer/core/QuestionStats.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

// What a school reports of a class at one test: each student counted once, on their first, their last or
// their best attempt (the teacher chooses; the first is what a lesson's analysis takes). Void attempts count
// for nothing, nor do broken-off ones: the last and the best are of the finished attempts, and a student
// whose first attempt was broken off has no mark on the first. A broken-off attempt that the same student
// began again on the same PC soon after was a restart after a crash, not an attempt: the one begun anew is
// the first. Students are told apart by their names' and classes' keys (NameKey), so that a retake typed
// differently is the same student.
struct ClassFigures {
    enum class Basis { First, Last, Best };
    // From a broken-off attempt's last write to the next start on the same PC: up to this long, a restart.
    static constexpr qint64 RestartSeconds = 10 * 60;

    Basis basis = Basis::First;
    int students = 0;
    MarkCounts marks; // one mark per student

    // From the attempts of one test. Best: the highest mark, then the highest per cent, then the later.
    static ClassFigures Count(const std::vector<AttemptRow> &attempts, Basis basis);
    // From the attempts Chosen gave.
    static ClassFigures Of(const std::vector<AttemptRow> &chosen, Basis basis);
    // For the attempts through the filter, which should name a test (the marks of several tests would be
    // added up). None when the journal cannot be read;
    // the reason then goes to `error`.
    static std::optional<ClassFigures> Load(
        const QSqlDatabase &db, const JournalFilter &filter, Basis basis, QString *error);
    // For each student of the attempts, the one attempt the figures count, in the attempts' order; for
    // attempts of several tests, one for each student at each test.
    static std::vector<AttemptRow> Chosen(const std::vector<AttemptRow> &attempts, Basis basis);
    // The same for the attempts through the filter (void ones left out), read with what Chosen needs.
    static std::optional<std::vector<AttemptRow>> LoadChosen(
        const QSqlDatabase &db, const JournalFilter &filter, Basis basis, QString *error);
    // The attempts through the filter (void ones left out) with what Chosen needs; countedOnly: only those
    // that count (finished, with a mark).
    static std::optional<std::vector<AttemptRow>> LoadAttempts(
        const QSqlDatabase &db, const JournalFilter &filter, bool countedOnly, QString *error);
    // The ids of the attempts, for QuestionStats::Load.
    static QStringList Ids(const std::vector<AttemptRow> &attempts);
    // Whether `next`, begun after the broken-off `before` by the same student, was its restart.
    static bool IsRestart(const AttemptRow &before, const AttemptRow &next);
    // "по первой попытке", "по последней попытке" or "по лучшей попытке".
    static QString BasisText(Basis basis);

    // "средний балл", two decimals with a comma: "3,84"; "—" without a student.
    QString Average() const;
    // "успеваемость", the share with 3, 4 or 5: "91,7 %".
    QString Success() const;
    // "качество знаний", the share with 4 or 5.
    QString Quality() const;
    // "СОУ", the degree of learning: (100·n5 + 64·n4 + 36·n3 + 16·n2) / N per cent, one decimal: "67,3 %".
    QString Learning() const;
    QString BasisText() const { return BasisText(basis); }
    // The figures as a table of two columns, for the page, the printout and the CSV file.
    std::vector<std::pair<QString, QString>> Lines() const;
    // The same in one sentence.
    QString Sentence() const;
};
