#pragma once

#include "viewer/core/AttemptRow.h"
#include "viewer/core/ClassFigures.h"
#include "viewer/core/JournalFilter.h"
#include "viewer/core/JournalReport.h"
#include "viewer/core/QuestionStats.h"
#include "viewer/core/RosterFigures.h"
#include "viewer/core/TestFileInfo.h"
#include "viewer/core/TestNames.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <vector>

// «Анализ работы»: what a school reports of a test written by one or more classes, on one page. Each class's
// figures side by side (with the whole when there are several), each question's share right and the wrong
// option chosen most often, and for the students who wrote it again how their mark went from the first
// attempt to the last.
struct WorkAnalysis {
    struct Class {
        QString name; // as most of its counted attempts typed it
        ClassFigures figures;
        std::optional<RosterFigures> roster; // who of its list wrote, when a list is kept for it
    };
    // A student whose first and last counted attempts differ.
    struct Change {
        QString student;
        QString className;
        int first = 0; // the marks
        int last = 0;
        int Direction() const { return last > first ? 1 : last < first ? -1 : 0; }
    };

    // The test's files when it has several versions (TestVersions), the newest first, and the questions that
    // differ between them, which are not added up.
    std::vector<const TestFileInfo *> versions;
    std::vector<int> differing;

    QString testName;
    QStringList heading; // "Тест: …", "Класс: …", "Даты: …"
    ClassFigures::Basis basis = ClassFigures::Basis::First;
    std::vector<Class> classes; // in the order of their names
    ClassFigures whole; // every class together
    std::vector<QuestionStat> stats; // over the attempts the figures count
    std::vector<Change> changes; // in the order of the students' names
    QString comparedWith; // the earlier test the changes are from; empty: the first and the last attempt

    // The classes' figures and the changes from the attempts of one test (void ones may be among them):
    // the part that needs no journal.
    static WorkAnalysis Of(const std::vector<AttemptRow> &attempts, ClassFigures::Basis basis);
    // For the attempts through the filter, which must name a test. None when the journal cannot be read;
    // the reason then goes to `error`.
    // versions: the test's files (TestVersions::Of); when there are several, their attempts count together.
    static std::optional<WorkAnalysis> Load(const QSqlDatabase &db, const JournalFilter &filter,
        ClassFigures::Basis basis, const TestNames &names, QString *error,
        const std::vector<const TestFileInfo *> &versions = {});

    // For each student with a mark in both, from their attempt in `before` to theirs in `after` (one a
    // student each, as ClassFigures::Chosen gives them); the same attempt in both is no change.
    static std::vector<Change> Changes(
        const std::vector<AttemptRow> &before, const std::vector<AttemptRow> &after);
    // The changes from an earlier test (through `earlier`, named `name`) to this one, on the same basis, in
    // place of those from the first attempt to the last. False, with the reason, when the journal cannot be
    // read.
    bool CompareWith(const QSqlDatabase &db, const JournalFilter &earlier, const QString &name,
        const JournalFilter &filter, QString *error);

    // Повысили, подтвердили, понизили: how many students' marks went up, stayed, went down.
    int Raised() const;
    int Kept() const;
    int Lowered() const;

    // Under the figures, a line for each class with a list: по списку, писали, and the names of those who did
    // not write or finish (RosterFigures::Compact), so that two classes' names still leave the page one.
    QStringList RosterLines() const;
    // The page's tables: the figures (a column per class, with the classes' lists' по списку when any has
    // one), the questions, the changes.
    ReportTable FiguresTable() const;
    ReportTable QuestionsTable(const TestFileInfo *file) const;
    ReportTable ChangesTable() const;
    // The whole page as plain text, for testmark-journal --report.
    QString Text(const TestFileInfo *file) const;
};
