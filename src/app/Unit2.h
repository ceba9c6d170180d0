#pragma once

#include "base/TestFileNames.h" // the names the reader looks for, for the tools that look as it does
#include "base/TextModeFile.h"
#include "reader/TestReader.h"
#include "toolkit/TButton.h"
#include "toolkit/TForm.h"
#include "toolkit/TPanel.h"
#include "toolkit/TRadioGroup.h"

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

// The test reader (reader/TestReader.h) puts its questions on RadioGroup1 of Form2 once the window exists.
//
// Resets the counts, opens the test file in the current folder anew and puts the first question on
// display. False when not a single question can be asked. Throws an Exception when the test file cannot be
// opened.
bool StartTest();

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
