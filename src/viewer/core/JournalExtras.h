#pragma once

#include <QSqlDatabase>

// What a journal of version 2 has beyond version 1, which the viewer reads as well: whether this journal
// has it and this connection may read it. Each is checked with a statement that reads no row.
struct JournalExtras {
    bool testQuestions = false; // attempts.test_questions: how many questions the whole test has
    bool voids = false; // the teachers' rulings that set attempts aside
    bool tests = false; // the tests' keys and titles
    bool evidence = false; // what the server records of an attempt it receives: when, from where, how judged

    static JournalExtras Of(const QSqlDatabase &db);
    static bool HasEvidence(const QSqlDatabase &db);
    // The time that orders one student's attempts, over "a": the server's where it received the attempt,
    // since a PC can write any start time; the PC's own for attempts that never passed through the server.
    static QString OrderTime(bool evidence);
};
