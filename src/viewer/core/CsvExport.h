#pragma once

#include "viewer/core/ClassFigures.h"
#include "viewer/core/JournalFilter.h"
#include "viewer/core/TestNames.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

// The list's CSV files, written whole or not at all; false with the reason in Russian.
namespace CsvExport {

// The attempts through the filter, and with a test chosen the class's figures in a file of their own beside
// it (FiguresPath), so that a spreadsheet's filter over the list meets no other table; below the figures,
// for each class with a list, who of it wrote (RosterFigures::Table). progress: told the
// rows written every few rows, says false to stop; a stop sets *cancelled.
bool SaveAttempts(const QString &path, const QSqlDatabase &db, const JournalFilter &filter,
    ClassFigures::Basis basis, const TestNames &names, QString *error,
    const std::function<bool(qint64)> &progress = {}, bool *cancelled = nullptr);
// Where SaveAttempts puts the figures of a list saved at `path`: "журнал 7Б.csv" → "журнал 7Б итоги.csv".
QString FiguresPath(const QString &path);
// The students against the questions of the filter's test (AnswerGrid); questions: how many the test file
// asks, where it is at hand.
bool SaveAnswers(const QString &path, const QSqlDatabase &db, const JournalFilter &filter,
    ClassFigures::Basis basis, std::optional<int> questions, QString *error);

} // namespace CsvExport
