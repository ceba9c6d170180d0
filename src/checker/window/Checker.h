#pragma once

#include "app/Unit2.h"
#include "checker/core/CheckReport.h"
#include "checker/core/CheckedBlock.h"
#include "checker/core/CheckedFile.h"
#include "checker/core/ReportWriter.h"
#include "checker/window/ScreenRooms.h"
#include "reader/QuestionRecorder.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class RawScan;

// Explains a test file to the teacher who wrote it: it runs the program's own reader over the file on a
// recorder, listing every question as the student will see it, with the room each text has measured on the
// existing Form2 (never shown), and then warns of every place where the file will act otherwise than its
// author probably meant. Only file-level facts that the
// reader never sees (CR bytes, a Ctrl-Z, the encoding) come from a raw scan of the same bytes on their way
// to the reader. The checker itself is the walk over the reader's pieces; the raw scan, the rooms on the
// screens, the words and the report's layout are its helpers.
class Checker {
public:
    using ExitCode = CheckReport::ExitCode;
    static constexpr ExitCode Clean = CheckReport::Clean;
    static constexpr ExitCode Warnings = CheckReport::Warnings;
    static constexpr ExitCode Unreadable = CheckReport::Unreadable;
    using Warning = CheckWarning;
    static constexpr qsizetype ShownPlaces = CheckReport::ShownPlaces;
    static constexpr qsizetype ShownOptions = CheckReport::ShownOptions;
    static constexpr qint64 ListedQuestions = CheckReport::ListedQuestions;

    // Needs a QApplication and the global Form2, whose question display the widths are measured on; leaves
    // the test state as a finished test leaves it.
    // `betweenReads`, for tests, runs after the reader's pass and before the rest of the raw reading: the
    // file is opened once, so whatever then replaces it at `path` changes nothing.
    static CheckReport Check(const std::string &path, const std::function<void()> &betweenReads = {});

private:
    explicit Checker(std::string path);
    ~Checker();
    Checker(const Checker &) = delete;
    Checker &operator=(const Checker &) = delete;

    void Run(const std::function<void()> &betweenReads);
    void Fail(const QString &reason);
    void Observe(const ReaderPiece &piece);
    void ObservePiece(const ReaderPiece &piece, qint64 line);
    void CheckWidth(const QString &shown, bool caption, qint64 line);
    void FinishPhysicalLine();
    void ListAsked(const QuestionRecorder::Block &shown);
    void CheckBlock(qint64 number, std::int32_t correct);
    void ListCutOff();
    bool FinishRawScan();

    std::string m_path;
    CheckedFile m_file;
    std::unique_ptr<RawScan> m_raw;
    int m_readError = 0;
    ReportWriter m_report;
    ScreenRooms m_rooms;
    CheckedBlock m_block;
    AnsiString m_caption; // what the test window's caption shows after the end
    qint64 m_line = 1;
    qint64 m_part = 0; // pieces of the current line read so far
    qint64 m_lineBytes = 0;
    bool m_lineSpills = false; // text in a piece after the first one of its line
    qint64 m_asked = 0;
    qint64 m_ctrlZLine = 0; // the line of the first Ctrl-Z, 0 when none
    qint64 m_zeroByteLine = 0; // the last line with a zero byte, 0 when none
    std::optional<QString> m_failure; // why the file cannot be read
};
