#pragma once

#include "JournalFixture.h"

#include <vector>

// Twelve students at a test of eight questions, the strongest first, each row their answers right or not.
// Questions 1 to 6 are good ones, each harder than the one before (the first is right for all but the two
// weakest, the sixth for the five strongest); question 7 everybody gets right, and question 8 only the four
// weakest, as a wrong key makes it.
inline std::vector<std::vector<bool>> PlantedQuestions()
{
    std::vector<std::vector<bool>> rows;
    for (int student = 0; student < 12; ++student) {
        std::vector<bool> row;
        for (int good = 0; good < 6; ++good)
            row.push_back(student < 10 - good);
        row.push_back(true);
        row.push_back(student >= 8);
        rows.push_back(row);
    }
    return rows;
}

// The same class of 7А in a journal, at test "aaaa" whose correct option is the first everywhere.
inline void AddPlantedQuestions(TestJournal &journal)
{
    const auto rows = PlantedQuestions();
    for (std::size_t student = 0; student < rows.size(); ++student) {
        std::vector<int> chosen;
        for (bool right : rows[student])
            chosen.push_back(right ? 0 : 1);
        journal.Add({.startedAt = QStringLiteral("2026-03-10T09:%1:00Z").arg(student + 10),
            .student = QStringLiteral("ученик %1").arg(student),
            .className = QStringLiteral("7А"),
            .questionCount = static_cast<int>(chosen.size()),
            .mark = 3,
            .chosen = chosen,
            .correct = std::vector<int>(chosen.size(), 0)});
    }
}
