#pragma once

#include <QSqlDatabase>

// What a journal of version 2 has beyond version 1, which the viewer reads as well: whether this journal
// has it and this connection may read it. Each is checked with a statement that reads no row.
struct JournalExtras {
    bool testQuestions = false; // attempts.test_questions: how many questions the whole test has
    bool voids = false; // the teachers' rulings that set attempts aside
    bool tests = false; // the tests' keys and titles
    bool verdicts = false; // the server's later verdicts by a test's key stored after its attempts came
    bool evidence = false; // what the server records of an attempt it receives: when, from where, how judged
    bool counts = false; // attempt_counts: the attempts of each student, class and test, kept by the journal

    static JournalExtras Of(const QSqlDatabase &db);
    static bool HasEvidence(const QSqlDatabase &db);
    static bool HasVerdicts(const QSqlDatabase &db);
    static bool HasKeys(const QSqlDatabase &db);
    // Whether the journal keeps attempt_counts and this connection may read them, asked in a way that fails
    // no statement (and so no transaction on the server).
    static bool KeepsCounts(const QSqlDatabase &db);
    // An attempt's counts over "a" and the later verdicts "r" joined to it: the verdict's where there is
    // one. `column` is one of question_count, correct_count, percent, mark.
    static QString Judged(bool verdicts, const char *column);
    // The time that orders one student's attempts, over "a": the server's where it received the attempt,
    // since a PC can write any start time; the PC's own for attempts that never passed through the server.
    static QString OrderTime(bool evidence);
};
