#pragma once

#include "base/PieceScan.h"
#include "base/TextModeFile.h"
#include "reader/QuestionDisplay.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The state of the one test that runs at a time. The reader fills ReaderDisplay from the test file one
// question block at a time; of earlier questions nothing is kept but the two counts.
extern QuestionDisplay *ReaderDisplay; // set by whoever shows the questions; must be set while reading
extern TextModeFile *TestFile; // null while no test file is open
// The size of a piece: at most 199 bytes and a zero byte. Pieces are read and classified where the stream's
// buffer holds them (TextModeFile::Next), so nothing is copied here any more.
extern char LineBuffer[200];
static_assert(sizeof LineBuffer == PieceScan::PieceLimit + 1);
extern AnsiString CurrentLine; // the question or option text last cut from a piece
extern std::int32_t OptionCount;
extern std::int32_t CorrectIndex; // the correct option of the question on display; -1 when it has none
extern std::int32_t QuestionCount;
extern std::int32_t CorrectCount;

// "Не удалось открыть файл теста WHICH: REASON", the words of every test file that cannot be opened.
AnsiString CannotOpenTestFile(const AnsiString &which, int error);

// Forgets the test that ran: the counts go to zero, its file is closed, answers count again.
void ResetTest();
// Resets the counts, opens the test file at `path` and puts the first question on display. False when not
// a single question can be asked. Throws an Exception when it cannot be opened.
bool StartTestFrom(const std::string &path);
// The same for a test file the caller has opened (a tool that reads the file's bytes itself as well opens
// it once). Takes it over.
bool StartTestWith(std::unique_ptr<TextModeFile> file);
// Puts the next question on display; false when none follows and the test is over.
bool LoadQuestion();
// Ends the test that runs as its end does: the file is closed and no answer counts until the next start. For
// a tool that stops reading before the end (the checker's stream reads into the checker).
void EndTest();

// What JudgeAnswer judged: the option chosen (-1 for none), the correct one (-1 for none), whether it
// counted.
struct JudgedAnswer {
    std::int32_t chosen = -1;
    std::int32_t correct = -1;
    bool right = false;
};
// Counts the answer on display when it is the correct one. Returns what it judged; nothing when no test
// runs (the end has been reported, or the file never opened).
std::optional<JudgedAnswer> JudgeAnswer();

// What the reader made of one piece it read, for tools that explain a test file. The views are valid only
// during the call.
struct ReaderPiece {
    enum Kind { Question, Option, CorrectOption, End, Ignored };
    std::string_view raw; // the bytes as read, zero bytes and the closing LF included
    std::string_view trimmed; // the piece up to its first zero byte, trimmed
    Kind kind;
    std::string_view text; // the question or option text cut from it; empty for the other kinds
    bool zeroByte = false; // raw holds a zero byte
    bool blank = false; // no byte of raw is above 0x20
};
// Told of every piece LoadQuestion reads; null (the program's case) costs nothing.
extern std::function<void(const ReaderPiece &)> ReaderObserver;
