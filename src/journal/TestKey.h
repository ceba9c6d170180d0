#pragma once

#include <QList>
#include <QString>

// What the school's server needs of a test file to judge attempts at it by itself: the teacher's viewer
// stores it (ServerRows::StoreTestKey) when it reads the file. It gives away no more than the file does.
struct TestKey {
    QString sha256; // hex of the file's bytes, lower case, as TestFileSha256 gives it
    QString title; // for people: the test's first question or its file name; at most 1000 characters
    int questionCount = 0; // question lines in the whole file, as the program counts them
    // For each question block the program asks (one closed by an end line), in file order: its correct
    // option, 0-based, -1 for none. A last block that the end of the file cuts off is not asked, so not here.
    QList<int> correctOptions;

    bool operator==(const TestKey &) const = default;
};
