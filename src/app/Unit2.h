#pragma once

#include "base/TestFileNames.h" // the names the reader looks for, for the tools that look as it does
#include "base/TextModeFile.h"
#include "toolkit/TButton.h"
#include "toolkit/TForm.h"
#include "toolkit/TPanel.h"
#include "toolkit/TRadioGroup.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// The test window: one question at a time in RadioGroup1, ">>>" judges the answer and moves on.
class TForm2 : public TForm {
public:
    TPanel *Panel1;
    TRadioGroup *RadioGroup1;
    TPanel *Panel2;
    TButton *Button1;
    void FormShow(TObject *Sender);
    void Button1Click(TObject *Sender);

    explicit TForm2(TComponent *Owner);

protected:
    void hideEvent(QHideEvent *event) override;
};

extern TForm2 *Form2;

// The state of the one test that runs at a time. The reader fills Form2->RadioGroup1 from "Тест.txt" one
// question block at a time; of earlier questions nothing is kept but the two counts.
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

// Resets the counts, opens the test file anew and puts the first question on display. False when not a
// single question can be asked. Throws an Exception when the test file cannot be opened.
bool StartTest();
// The same for the test file at `path` (tools that check a file use it). Throws an Exception when it
// cannot be opened.
bool StartTestFrom(const std::string &path);
// The same for a test file the caller has opened (a tool that reads the file's bytes itself as well opens
// it once). Takes it over.
bool StartTestWith(std::unique_ptr<TextModeFile> file);
// Puts the next question on display; false when none follows and the test is over.
bool LoadQuestion();
// Ends the test that runs as its end does: the file is closed and no answer counts until the next start. For
// a tool that stops reading before the end (the checker's stream reads into the checker).
void EndTest();
// Counts the answer on display when it is the correct one.
void JudgeAnswer();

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

// What JudgeAnswer judged: the option chosen (-1 for none), the correct one (-1 for none), whether it
// counted.
struct JudgedAnswer {
    std::int32_t chosen = -1;
    std::int32_t correct = -1;
    bool right = false;
};

// Where the test in the test window stands: the name and class as the student data window reads them at that
// moment, and the two counts.
struct TestStanding {
    AnsiString student;
    AnsiString className;
    std::int32_t questionCount = 0;
    std::int32_t correctCount = 0;
};
// The standing as it is now, for an end that comes from outside the test window (the program ends).
TestStanding CurrentTestStanding();

// Told of the course of each test by the test window's handlers and the reader (the results journal
// listens), each event with where the test stands at that moment; null, as without a journal, costs nothing.
class TestListener {
public:
    virtual ~TestListener() = default;
    // StartTest opened the test file; the file is the reader's own, open only during the call.
    virtual void TestFileOpened(const TextModeFile &file) = 0;
    // After StartTest: question is its result; false means the reader already reported the end.
    virtual void TestStarted(bool question, const TestStanding &standing) = 0;
    // After JudgeAnswer, when it judged one (a test was running): the answer just judged.
    virtual void AnswerJudged(const JudgedAnswer &answer, const TestStanding &standing) = 0;
    // When LoadQuestion reported the end, before the results are written.
    virtual void TestEnded(const TestStanding &standing) = 0;
    // The test window was closed (hidden by the program or the user, not minimised by the system).
    virtual void TestWindowClosed(const TestStanding &standing) = 0;
};
extern TestListener *TestEvents;
