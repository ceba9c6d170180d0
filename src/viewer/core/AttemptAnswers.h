#pragma once

#include "viewer/core/TestFileInfo.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// One attempt's answers in detail: each question, the option chosen, the correct one and whether it counted,
// with the texts of the test file where it is at hand.
namespace AttemptAnswers {

// An attempt's answers beyond this many are not read: the program's test has tens, and a forged row must
// not fill the dialog with millions.
inline constexpr int MostAnswers = 1000;

struct Answer {
    int number = 0; // 1-based, in the order asked
    int chosen = -1; // 0-based; -1 for none
    int correct = -1;
    bool right = false;
    // Judged by the test's file or key (Judge) where the journal stored another correct option or verdict:
    // what the journal stored.
    std::optional<int> storedCorrect;
    std::optional<bool> storedRight;
};

// Where the viewer took the correct options from.
enum class Judge { Journal, File, ServerKey };

enum Column { Number, Question, Chosen, Correct, Right, Count };

// The attempt's answers in order, at most MostAnswers. None when the journal cannot be read; the reason
// then goes to `error`.
std::optional<std::vector<Answer>> Load(const QSqlDatabase &db, const QString &attemptId, QString *error);
// The correct options the school's server keeps for the test (0-based, -1 for none, in the order asked);
// none where it keeps no key or the journal has no table of keys.
std::optional<std::vector<int>> ServerKey(const QSqlDatabase &db, const QString &sha256);
// Judges the answers by the test's file where it is here, else by the server's key: a PC may have sent any
// correct option, and the journal keeps what it sent where no key judged it. Returns what judged them.
Judge JudgeAnswers(
    std::vector<Answer> &answers, const TestFileInfo *file, const std::optional<std::vector<int>> &key);
// How many answers the journal stored another verdict or correct option for.
int Differing(const std::vector<Answer> &answers);
QStringList Headers();
// The row of one answer, Count cells. question: its text and options from the file, or null.
QStringList Cells(const Answer &answer, const TestFileInfo::Question *question);
// An option as the teacher reads it: "2) Париж", "2) —" past the file's options, "вариант 2" without the
// file, "нет ответа" for none.
QString OptionText(int option, const TestFileInfo::Question *question);

} // namespace AttemptAnswers
