#pragma once

#include "app/Unit2.h"

#include <QFont>
#include <QFontMetrics>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

struct CheckReport;

// Explains a test file to the teacher who wrote it: it runs the program's own reader over the file on the
// existing Form2 (never shown), listing every question as the student will see it, and then warns of every
// place where the file will act otherwise than its author probably meant. Only file-level facts that the
// reader never sees (CR bytes, a Ctrl-Z, the encoding) come from a raw scan of
// the same bytes on their way to the reader.
class Checker {
public:
    enum ExitCode { Clean = 0, Warnings = 1, Unreadable = 2 };

    // Needs a QApplication and the global Form2; leaves the test state as a finished test leaves it.
    // `betweenReads`, for tests, runs after the reader's pass and before the rest of the raw reading: the
    // file is opened once, so whatever then replaces it at `path` changes nothing.
    static CheckReport Check(const std::string &path, const std::function<void()> &betweenReads = {});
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
        TooWide,
        ZeroByte,
        LoneCr,
        NoSeparator,
        TextBeforeMarker,
        Mnemonic,
        EmptyOption,
    };

    // Places listed under one warning, options listed under one question and questions listed in all;
    // beyond them only counted, so that the report and the memory stay small whatever the file holds.
    static constexpr qsizetype ShownPlaces = 10;
    static constexpr qsizetype ShownOptions = 20;
    static constexpr qint64 ListedQuestions = 500;

    // The test window's client size on the screens a school has, maximised inside the window frame.
    static QSize ClientOn(QSize screen);

private:
    explicit Checker(std::string path);
    ~Checker();
    Checker(const Checker &) = delete;
    Checker &operator=(const Checker &) = delete;

    struct Entry {
        qint64 line;
        AnsiString text;
        bool correct = false;
    };
    // The first few of many lines, and how many there were.
    struct LineList {
        std::vector<qint64> first;
        qint64 count = 0;
        qint64 last = 0;
        void Add(qint64 line);
    };
    // The pieces that one call of the reader consumed.
    struct Block {
        qint64 first = 0; // the first marked line, or the end line
        qint64 last = 0;
        LineList questions;
        std::vector<Entry> options; // the first ShownOptions
        qint64 optionCount = 0;
        LineList correct;
        std::vector<Entry> strays; // unmarked text after a marked line: the first ShownPlaces
        qint64 strayCount = 0;
    };
    struct Places {
        QStringList shown;
        qint64 count = 0;
    };
    // Room for a line of text in the test window on one screen, in pixels.
    struct Screen {
        QSize size;
        int captionRoom = 0;
        int optionRoom = 0;
    };

    void Run(const std::function<void()> &betweenReads);
    int Open();
    void MeasureRooms();
    void Observe(const ReaderPiece &piece);
    void ObservePiece(const ReaderPiece &piece, qint64 line);
    void CheckWidth(const QString &shown, bool caption, qint64 line);
    void FinishPhysicalLine();
    void ListAsked();
    void ListOptions(const Block &block, bool markCorrect);
    void ListCutOff();
    void CheckBlock(qint64 number);
    class RawScan;
    bool FinishRawScan();
    // Counts a place of `kind`; `detail` is worded only while places of that kind are still listed.
    template <class Detail> void Warn(Warning kind, Detail &&detail);
    void Warn(Warning kind);
    void Print(CheckReport &report) const;
    QString LineWord(qint64 line) const;

    std::string m_path;
    int m_fd = -1; // the one descriptor of the file
    std::unique_ptr<RawScan> m_raw;
    int m_readError = 0;
    QStringList m_listing;
    std::map<Warning, Places> m_warnings;
    std::vector<Screen> m_screens;
    // The metrics of the captions' or the options' font, with the advance of each character met so far: the
    // sum of those bounds a text's width without laying it out, which most texts fit by far.
    struct Measure {
        Measure(const QFont &font, int narrowestRoom);
        // The text fits the room on every screen; false when that takes measuring it whole.
        bool SurelyFits(const QString &text);
        QFontMetrics metrics;
        int room; // the least room of all screens, in pixels
        std::vector<int> advances; // by UTF-16 code unit; -1 until measured
    };
    std::optional<Measure> m_caption;
    std::optional<Measure> m_option;
    Block m_block;
    qint64 m_line = 1;
    qint64 m_part = 0; // pieces of the current line read so far
    qint64 m_lineBytes = 0;
    bool m_lineSpills = false; // text in a piece after the first one of its line
    qint64 m_asked = 0;
    qint64 m_ctrlZLine = 0; // the line of the first Ctrl-Z, 0 when none
    qint64 m_zeroByteLine = 0; // the last line with a zero byte, 0 when none
    bool m_unreadable = false;
    QString m_failure;
};

// What testmark-check prints and how it ends.
struct CheckReport {
    QStringList lines; // the text, one line per entry, for the terminal
    int exitCode = 0;
    std::vector<Checker::Warning> warnings; // the kinds found, in the order printed
};
