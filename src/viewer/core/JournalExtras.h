#pragma once

#include <QSqlDatabase>

// What a journal of version 2 has beyond version 1, which the viewer reads as well: whether this journal
// has it and this connection may read it. Each is checked with a statement that reads no row.
struct JournalExtras {
    bool testQuestions = false; // attempts.test_questions: how many questions the whole test has
    bool voids = false; // the teachers' rulings that set attempts aside
    bool tests = false; // the tests' keys and titles

    static JournalExtras Of(const QSqlDatabase &db);
};
