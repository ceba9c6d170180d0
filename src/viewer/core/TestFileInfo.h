#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

// A test file as the students saw it, read with the program's own reader (TestCatalog).
struct TestFileInfo {
    struct Question {
        QString text; // as the question display shows it (a mnemonic "&" hidden)
        QStringList options;
        int correct = -1; // 0-based; -1 when the question has none
    };
    QString path; // for display
    QDateTime modified;
    QString sha256; // hex of the file's bytes, as the journal records it
    // The line the file starts with when it is a heading, not a question, option or end line
    // ("Тест для 5 класса: арифметика"); empty when the file has none.
    QString title;
    int questionLines = 0; // question lines in the whole file, as the program counts them
    std::vector<Question> questions; // in the order asked: number 1 is questions[0]

    QString FirstQuestion() const { return questions.empty() ? QString() : questions.front().text; }
    // How the teacher knows the test: its title, else the file's name and folder ("Тест.txt, папка 7Б").
    QString Name() const;
    // How a test is named where its file is not at hand: "тест 1a2b3c4d".
    static QString ShortHash(const QString &sha256) { return QStringLiteral("тест %1").arg(sha256.left(8)); }
};
