#pragma once

#include <QTranslator>

// The few words that Qt's Russian catalogue leaves in English: the message boxes' "OK", which a Russian
// Windows writes in Cyrillic ("ОК") on its own boxes, and the kinds of entry the file dialog's list names
// ("Folder", "File", "txt File"), which come from the file icon provider's own context. Asked before the
// catalogue; an empty answer passes the question on.
class MissingQtWords : public QTranslator {
public:
    explicit MissingQtWords(QObject *parent = nullptr);

    QString translate(
        const char *context, const char *sourceText, const char *disambiguation, int n) const override;
    bool isEmpty() const override { return false; }
};
