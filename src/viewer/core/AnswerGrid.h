#pragma once

#include "viewer/core/AttemptRow.h"
#include "viewer/core/ClassFigures.h"
#include "viewer/core/CsvWriter.h"
#include "viewer/core/JournalFilter.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <vector>

// The students of one test against its questions, for a spreadsheet: 1 for a right answer, 0 for a wrong
// one, nothing for a question the attempt did not reach, then the option chosen in each. A class is written
// as most of its attempts typed it. Each student has one row: the attempt the class's figures count, or, for
// a student they count none of, the first attempt on the first attempts and the last one otherwise. Void
// attempts are left out.
struct AnswerGrid {
    // More question columns than this are not made: no real test has them, and a forged answer number
    // must not make millions.
    static constexpr int MostQuestions = 500;

    struct Row {
        AttemptRow attempt;
        std::vector<int> answers; // per question from 1: 1 right, 0 wrong, -1 not reached
        std::vector<int> chosen; // per question from 1: the option chosen, 0-based; -1 none or not reached
    };
    std::vector<Row> rows; // in the order of the students' names
    int questions = 0;

    // questions: how many questions the test asks, where the file says it; the answers may show more.
    static std::optional<AnswerGrid> Load(const QSqlDatabase &db, const JournalFilter &filter,
        ClassFigures::Basis basis, std::optional<int> questions, QString *error);
    // As a CSV file: the header "Ученик;Класс;Дата и время;Итог;Оценка;1;2;…;Вариант 1;Вариант 2;…", one line
    // per row.
    CsvWriter Csv() const;
};
