#pragma once

#include "app/Unit2.h"

#include <QString>
#include <QStringList>
#include <map>
#include <string>
#include <vector>

struct CheckReport;

// Explains a test file to the teacher who wrote it: it runs the program's own reader over the file on the
// existing Form2 (never shown), listing every question as the student will see it, and then warns of every
// place where the file will act otherwise than its author probably meant. Only file-level facts that the
// reader never sees (CR bytes, a Ctrl-Z, the encoding) come from a second, raw reading of the bytes.
class Checker {
public:
    enum ExitCode { Clean = 0, Warnings = 1, Unreadable = 2 };

    // Needs a QApplication and the global Form2; leaves the test state as a finished test leaves it.
    static CheckReport Check(const std::string &path);
    static QString HelpText();

    enum class Warning {
        Utf16,
        Utf8,
        ByteOrderMark,
        NoQuestion,
        CutOffByEnd,
        CutOffByCtrlZ,
        CtrlZ,
        NoCorrectOption,
        NoOptions,
        SeveralCorrect,
        CorrectMarkInText,
        NoQuestionLine,
        SeveralQuestionLines,
        EndLineAlone,
        StrayLine,
        LongLine,
        ZeroByte,
        LoneCr,
        NoSeparator,
        TextBeforeMarker,
        Mnemonic,
        EmptyOption,
    };

private:
    explicit Checker(std::string path);

    struct Entry {
        int line;
        AnsiString text;
        bool correct = false;
    };
    // The pieces that one call of the reader consumed.
    struct Block {
        int first = 0; // the first marked line, or the end line
        int last = 0;
        std::vector<Entry> questions;
        std::vector<Entry> options;
        std::vector<Entry> strays; // unmarked text after a marked line
    };

    void Run();
    void Observe(const ReaderPiece &piece);
    void ObservePiece(const ReaderPiece &piece, int line);
    void FinishPhysicalLine();
    void ListAsked();
    void ListCutOff();
    void CheckBlock(int number);
    void ScanRawBytes(const std::string &bytes);
    void Warn(Warning kind, const QString &detail = {});
    void Print(CheckReport &report) const;
    QString LineWord(int line) const;

    std::string m_path;
    QStringList m_listing;
    std::map<Warning, QStringList> m_warnings;
    Block m_block;
    int m_line = 1;
    int m_part = 0; // pieces of the current line read so far
    int m_lineBytes = 0;
    bool m_lineSpills = false; // text in a piece after the first one of its line
    int m_asked = 0;
    int m_ctrlZLine = 0; // the line of the first Ctrl-Z, 0 when none
    bool m_unreadable = false;
    QString m_failure;
};

// What testmark-check prints and how it ends.
struct CheckReport {
    QStringList lines; // the text, one line per entry, for the terminal
    int exitCode = 0;
    std::vector<Checker::Warning> warnings; // the kinds found, in the order printed
};
