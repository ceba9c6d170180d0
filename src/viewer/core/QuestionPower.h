#pragma once

#include "viewer/core/ClassFigures.h"
#include "viewer/core/JournalFilter.h"

#include <QSqlDatabase>
#include <QString>
#include <map>
#include <optional>
#include <vector>

// Whether a question tells the students who know the test's matter from those who do not: its right answers
// should go with the rest of the test. Each student counts once, on the attempt the class's figures count.
// "Strong" are the students whose answers to the other questions are above the class's median, "weak" those
// below it.
struct QuestionPower {
    enum class Verdict {
        Fine, // right answers go with the rest of the test
        Weak, // they hardly do, or everybody answers alike
        CheckKey, // the weak do better than the strong: the correct option may be the wrong one
    };

    // Below this many students at a question nothing is judged: a few answers go any way by chance.
    static constexpr int FewestStudents = 10;
    // A correlation below this is a weak question: the usual bound of a test's analysis.
    static constexpr double WeakBelow = 0.2;

    int number = 0; // 1-based
    int students = 0; // who answered it
    int right = 0; // of them right
    double correlation = 0; // point-biserial, of its right answers with the rest of the test; 0 when flat
    double strongShare = 0; // the share of the strong who answered right
    double weakShare = 0; // the same of the weak
    Verdict verdict = Verdict::Fine;

    // One attempt: each question it answered, by number, and whether right.
    using Answers = std::map<int, bool>;
    // One entry per question answered by enough students, in order.
    static std::vector<QuestionPower> Of(const std::vector<Answers> &attempts);
    // For the attempts through the filter (which should name a test) on the basis of the class's figures.
    // None when the journal cannot be read; the reason then goes to `error`.
    static std::optional<std::vector<QuestionPower>> Load(
        const QSqlDatabase &db, const JournalFilter &filter, ClassFigures::Basis basis, QString *error);

    // What the teacher reads of a question that does not work; empty for one that does.
    QString Line() const;
    // The lines of the questions that do not work, and how they are found, or nothing when all work.
    static QStringList Lines(const std::vector<QuestionPower> &powers);
};
