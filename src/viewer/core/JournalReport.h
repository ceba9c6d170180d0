#pragma once

#include "viewer/core/AttemptRow.h"
#include "viewer/core/ClassFigures.h"
#include "viewer/core/JournalFilter.h"
#include "viewer/core/QuestionStats.h"
#include "viewer/core/TestFileInfo.h"
#include "viewer/core/TestNames.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// A table of the printout as plain text: a title above it, a header row and rows of cells. A printer fills
// pages with as many rows as fit and goes on with the rest on the next.
struct ReportTable {
    QString title;
    QStringList headers;
    std::vector<double> widths; // the share of the width each column takes, in the headers' order
    std::vector<QStringList> rows;
    std::vector<bool> tinted; // per row: drawn on the tint of what asks for a look; may be shorter
    std::vector<bool> greyed; // per row: drawn grey, set aside; may be shorter
    std::vector<int> columns; // a table of attempts: the list's columns it has, in order

    bool Tinted(std::size_t row) const { return row < tinted.size() && tinted[row]; }
    bool Greyed(std::size_t row) const { return row < greyed.size() && greyed[row]; }
};

// What the printout says besides the attempts themselves: what was printed (test, class, dates, student),
// the class's figures, and how each question went as its second part. The attempts list comes between them
// (AttemptColumns).
struct JournalReport {
    QString title; // "Журнал результатов"
    QStringList heading; // "Тест: …", "Класс: …", "Даты: …", and the student searched for
    std::optional<ReportTable> figures; // with a test chosen
    QStringList rosterLines; // under the figures: who of the class's list wrote, with a class and its list
    std::optional<ReportTable> questions; // the same
    QStringList powerLines; // under the questions: those that do not tell the strong from the weak
    // What the charts draw, with a test chosen: the students' marks and each question's share right.
    std::optional<MarkCounts> marks;
    std::vector<QuestionStat> stats;

    // file: the chosen test's file, or null; differing: the questions that differ between the versions the
    // filter counts together (TestVersions::Count), not added up. None when the journal cannot be read; the
    // reason then goes to `error`.
    static std::optional<JournalReport> Build(const QSqlDatabase &db, const JournalFilter &filter,
        ClassFigures::Basis basis, const TestNames &names, const TestFileInfo *file, QString *error,
        const std::vector<int> &differing = {});
    // The class's figures as a table of two columns.
    static ReportTable FiguresTable(const ClassFigures &figures);
    // The attempts list's columns, without rows; without «Тест» when the filter names the test, which the
    // heading says once, and it has no other versions, which the column tells apart.
    static ReportTable AttemptsTable(const JournalFilter &filter = {});
    // Adds an attempt to a table made by AttemptsTable, as the list shows it.
    static void AddAttempt(ReportTable &table, const AttemptRow &attempt);
};
