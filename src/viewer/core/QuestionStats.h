#pragma once

#include "viewer/core/JournalFilter.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <optional>
#include <vector>

// How one question of a test went, over the attempts through the filter.
struct QuestionStat {
    int number = 0; // 1-based, in the order asked
    int answered = 0; // attempts that reached it
    int right = 0; // of them judged right
    int correctOption = -1; // 0-based; -1 when the question has no correct option
    std::map<int, int> chosen; // 0-based option (-1: none chosen) to how often it was chosen
    // The wrong options chosen most often (several when tied); empty when no wrong option was chosen, and
    // when several were chosen once each.
    std::vector<int> mostChosenWrong;

    double ShareRight() const { return answered > 0 ? static_cast<double>(right) / answered : 0.0; }
    bool IsMostChosenWrong(int option) const;
};

// The marks 2 to 5 of the finished attempts through the filter, counted per mark.
struct MarkCounts {
    std::array<int, 4> counts {}; // counts[0] is mark 2
    int Of(int mark) const { return mark >= 2 && mark <= 5 ? counts[static_cast<std::size_t>(mark - 2)] : 0; }
    int Total() const { return counts[0] + counts[1] + counts[2] + counts[3]; }
};

namespace QuestionStats {

// One entry per question number that any of the `attempts` (ids) through the filter reached, in order: the
// attempts the class's figures count (ClassFigures::LoadChosen), so that a retake or a restart is not counted
// twice. The filter should name a test: question numbers of different tests mean different questions. None
// when the journal cannot be read; the reason then goes to `error`.
std::optional<std::vector<QuestionStat>> Load(
    const QSqlDatabase &db, const JournalFilter &filter, const QStringList &attempts, QString *error);
std::optional<MarkCounts> LoadMarks(const QSqlDatabase &db, const JournalFilter &filter, QString *error);

// The wrong options of a question that its `chosen` counts chose most often, as `mostChosenWrong` holds them.
std::vector<int> MostChosenWrong(const QuestionStat &stat);

// The share as the teacher reads it: whole per cent, rounded ("67 %").
QString ShareText(double share);

} // namespace QuestionStats
