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
    std::vector<Question> questions; // in the order asked: number 1 is questions[0]

    QString FirstQuestion() const { return questions.empty() ? QString() : questions.front().text; }
    // How a test is named where its file is not at hand: "тест 1a2b3c4d".
    static QString ShortHash(const QString &sha256) { return QStringLiteral("тест %1").arg(sha256.left(8)); }
};
