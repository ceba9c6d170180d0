#include "reader/TestReader.h"

#include "base/Exception.h"
#include "base/FilePath.h"
#include "base/SystemError.h"
#include "base/Win1251.h"

#include <QString>
#include <limits>

QuestionDisplay *ReaderDisplay = nullptr;
TextModeFile *TestFile = nullptr;
char LineBuffer[200] = {};
AnsiString CurrentLine;
std::int32_t OptionCount = 0;
std::int32_t CorrectIndex = 0;
std::int32_t QuestionCount = 0;
std::int32_t CorrectCount = 0;
std::function<void(const ReaderPiece &)> ReaderObserver;

namespace {

// Set once a test has reported its end: the options are still cleared on every later call, but no answer
// counts any more until the next test starts.
bool TestOver = false;

void Increment(std::int32_t &count)
{
    // Counts of a file of several gigabytes must not overflow.
    if (count < std::numeric_limits<std::int32_t>::max())
        ++count;
}

void CloseTestFile()
{
    delete TestFile;
    TestFile = nullptr;
}

bool EndOfTest()
{
    CloseTestFile();
    TestOver = true;
    return false;
}

void Report(const TextModeFile::Piece &piece, ReaderPiece::Kind kind, std::string_view text = {})
{
    const std::string_view trimmed
        = piece.bytes.substr(piece.scan.trimBegin, piece.scan.trimEnd - piece.scan.trimBegin);
    ReaderObserver(ReaderPiece {
        piece.bytes, trimmed, kind, text, piece.scan.usable < piece.scan.length, piece.scan.blank});
}

} // namespace

AnsiString CannotOpenTestFile(const AnsiString &which, int error)
{
    return "Не удалось открыть файл теста "_ansi + which + ": "_ansi + OpenFailureReason(error);
}

void ResetTest()
{
    QuestionCount = 0;
    CorrectCount = 0;
    CloseTestFile();
    TestOver = false;
}

bool StartTestFrom(const std::string &path)
{
    ResetTest();
    auto file = std::make_unique<TextModeFile>();
    if (const int error = file->Open(path))
        throw Exception(
            CannotOpenTestFile("«"_ansi + Win1251::FromDisplay(FilePathToText(path)) + "»"_ansi, error));
    return StartTestWith(std::move(file));
}

bool StartTestWith(std::unique_ptr<TextModeFile> file)
{
    ResetTest();
    TestFile = file.release();
    return LoadQuestion();
}

void EndTest()
{
    EndOfTest();
}

bool LoadQuestion()
{
    QuestionDisplay *const display = ReaderDisplay;
    if (!TestFile) {
        // Without a stream there is nothing to read; after a test's end the options still go.
        if (TestOver)
            display->Clear();
        return false;
    }
    display->Clear();
    if (TestFile->Eof())
        return EndOfTest();
    OptionCount = 0;
    CorrectIndex = -1;
    while (!TestFile->Eof()) {
        // The piece is read and classified where the stream holds it; only the question and option texts,
        // which the display keeps, are copied.
        TextModeFile::Piece piece;
        if (!TestFile->Next(piece))
            return EndOfTest();
        const PieceScan::Piece &scan = piece.scan;
        const char *const bytes = piece.bytes.data();
        // From `from` to the end of the trimmed piece; empty when `from` lies past it.
        auto textFrom = [&](std::size_t from) {
            return from < scan.trimEnd ? std::string_view(bytes + from, scan.trimEnd - from)
                                       : std::string_view();
        };
        if (scan.ampersand >= 0) {
            const std::string_view text = textFrom(static_cast<std::size_t>(scan.ampersand) + 1);
            CurrentLine.Assign(text);
            display->SetCaption(CurrentLine);
            Increment(QuestionCount);
            if (ReaderObserver)
                Report(piece, ReaderPiece::Question, text);
        } else if (scan.hash >= 0) {
            if (scan.hashFive)
                CorrectIndex = OptionCount;
            // The marker, the character after it and the separator go.
            const std::string_view text = textFrom(static_cast<std::size_t>(scan.hash) + 3);
            CurrentLine.Assign(text);
            // The option that is correct so far stays choosable whatever the display's limit on options.
            display->AddOption(CurrentLine, scan.hashFive);
            Increment(OptionCount);
            if (ReaderObserver)
                Report(piece, scan.hashFive ? ReaderPiece::CorrectOption : ReaderPiece::Option, text);
        } else if (scan.dollar >= 0) {
            if (ReaderObserver)
                Report(piece, ReaderPiece::End);
            return true;
        } else if (ReaderObserver) {
            Report(piece, ReaderPiece::Ignored);
        }
    }
    return EndOfTest();
}

std::optional<JudgedAnswer> JudgeAnswer()
{
    if (!TestFile)
        return std::nullopt; // no test running: the end has been reported, or the file never opened
    const std::int32_t chosen = ReaderDisplay->Chosen();
    const bool right = chosen == CorrectIndex;
    if (right)
        Increment(CorrectCount);
    return JudgedAnswer {chosen, CorrectIndex, right};
}
