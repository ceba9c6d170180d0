#pragma once

#include "viewer/core/QuestionStats.h"
#include "viewer/core/TestFileInfo.h"

#include <QString>
#include <QStringList>
#include <vector>

// The words of the questions page: the note above the charts and one table row per question, with the
// texts of the test file where it is at hand and question numbers where it is not.
namespace QuestionTexts {

enum Column { Number, Question, Right, Choices, Count };

// The most options a question is shown with when the test's file is not at hand; a higher option number in
// the journal is shown as invalid. The most invalid numbers named one by one; the rest are counted together.
inline constexpr int OptionLimit = 50;
inline constexpr int InvalidNamed = 5;

QStringList Headers();
// Shown instead of the page while no test is chosen.
QString ChooseTest();
// Where the questions come from and which one was hardest. file: the test's file, or null.
QString Note(const std::vector<QuestionStat> &stats, const TestFileInfo *file, const QString &sha256);
// The file's question with this number (1-based); null without the file or past its end.
const TestFileInfo::Question *QuestionOf(const TestFileInfo *file, int number);
// The row of one question, Count cells. question: its text and options, or null.
QStringList Cells(const QuestionStat &stat, const TestFileInfo::Question *question);
// The row of a question that differs between versions of the test counted together, whose figures are not
// added up: what it is and why nothing is said of it.
QStringList Differing(const QuestionStat &stat, const TestFileInfo::Question *question);

} // namespace QuestionTexts
