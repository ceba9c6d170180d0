#include "JournalHook.h"

#include "app/Unit1.h"
#include "app/Unit2.h"
#include "base/Exception.h"
#include "base/Win1251.h"
#include "engine/Scoring.h"
#include "journal/AttemptRecorder.h"
#include "journal/Journal.h"
#include "journal/JournalSettings.h"
#include "toolkit/TApplication.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QObject>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::unique_ptr<Journal> TheJournal;
std::unique_ptr<AttemptRecorder> Recorder;

void ShowJournalMessage(const QString &message)
{
    if (Application)
        Application->ShowException(Exception(Win1251::FromDisplay(message)));
}

AttemptRecorder::Outcome CurrentOutcome()
{
    AttemptRecorder::Outcome outcome;
    if (Form1) {
        outcome.student = Win1251::ToDisplay(Form1->Edit1->Text);
        outcome.className = Win1251::ToDisplay(Form1->Edit2->Text);
    }
    outcome.questionCount = QuestionCount;
    outcome.correctCount = CorrectCount;
    // The results window fails on a test without questions; the journal then has no percentage and mark.
    if (QuestionCount != 0) {
        outcome.percent = ComputePercent(CorrectCount, QuestionCount);
        outcome.mark = GradeForPercent(*outcome.percent);
    }
    return outcome;
}

// The test file for its hash, found as the reader finds it; only a regular file, opened without blocking.
std::shared_ptr<QFile> OpenTestFileForHash()
{
    for (const char *name : TestFileNames) {
        const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat status { };
        if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
            ::close(fd);
            continue;
        }
        auto file = std::make_shared<QFile>();
        if (file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            return file;
        ::close(fd);
    }
    return nullptr;
}

// Closing the test window hides it; that breaks the running attempt off. A minimised window is hidden by
// the system (a spontaneous hide) and goes on.
class TestWindowWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && !event->spontaneous() && Recorder)
            Recorder->brokenOff(CurrentOutcome());
        return QObject::eventFilter(watched, event);
    }
};

TestWindowWatch *Watch = nullptr;

class JournalListener : public TestListener {
public:
    void TestStarted(bool question) override
    {
        if (!Recorder)
            return;
        if (!Watch && Form2) {
            Watch = new TestWindowWatch();
            Form2->installEventFilter(Watch);
        }
        Recorder->started(OpenTestFileForHash());
        if (!question)
            Recorder->ended(CurrentOutcome());
    }
    void AnswerJudged() override
    {
        if (!Recorder || !TestFile)
            return;
        const int chosen = Form2->RadioGroup1->ItemIndex;
        Recorder->answered(chosen, CorrectIndex, chosen == CorrectIndex, CurrentOutcome());
    }
    void TestEnded() override
    {
        if (Recorder)
            Recorder->ended(CurrentOutcome());
    }
};

JournalListener Listener;

} // namespace

void StartJournal(const std::optional<QString> &commandLineUri)
{
    const JournalChoice choice = ResolveJournal(commandLineUri);
    if (!choice.error.isEmpty())
        ShowJournalMessage(choice.error);
    if (!choice.uri)
        return;
    TheJournal = std::make_unique<Journal>(*choice.uri);
    QObject::connect(
        TheJournal.get(), &Journal::problem, TheJournal.get(), &ShowJournalMessage, Qt::QueuedConnection);
    TheJournal->start();
    Recorder = std::make_unique<AttemptRecorder>(
        *TheJournal, AttemptRecorder::LocalIdentity(QStringLiteral(TESTMARK_VERSION)));
    TestEvents = &Listener;
}

void StopJournal()
{
    if (Recorder)
        Recorder->brokenOff(CurrentOutcome());
    delete Watch;
    Watch = nullptr;
    Recorder.reset();
    if (TestEvents == &Listener)
        TestEvents = nullptr;
}

void CloseJournal()
{
    StopJournal();
    TheJournal.reset();
}
