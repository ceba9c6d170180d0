#include "AppFixture.h"

#include <string>
#include <vector>

namespace {

// Writes down every event of the test window with the standing it carries, one line each.
class EventLog : public TestListener {
public:
    void TestFileOpened(const TextModeFile &) override { m_lines.push_back("opened"); }
    void TestStarted(bool question, const TestStanding &standing) override
    {
        Write(question ? "started" : "started without a question", standing);
    }
    void AnswerJudged(const JudgedAnswer &answer, const TestStanding &standing) override
    {
        Write("judged " + std::to_string(answer.chosen) + "/" + std::to_string(answer.correct)
                + (answer.right ? " right" : " wrong"),
            standing);
    }
    void TestEnded(const TestStanding &standing) override { Write("ended", standing); }
    void TestWindowClosed(const TestStanding &standing) override { Write("closed", standing); }

    const std::vector<std::string> &Lines() const { return m_lines; }

private:
    void Write(const std::string &what, const TestStanding &standing)
    {
        m_lines.push_back(what + ": " + Win1251::ToDisplay(standing.student).toStdString() + ", "
            + Win1251::ToDisplay(standing.className).toStdString() + ", "
            + std::to_string(standing.questionCount) + "/" + std::to_string(standing.correctCount));
    }

    std::vector<std::string> m_lines;
};

// One thing the student does once the test window is open.
struct Step {
    enum Kind { Answer, Press, CloseTheWindow, TypeName, TypeClass } kind;
    int option = -1; // Answer: the option chosen first, -1 for none
    const char *text = nullptr; // TypeName, TypeClass: what now stands in the data window
};

struct EventsCase {
    const char *name;
    const char *testFile; // null: there is none
    std::vector<Step> steps; // after "ОК" with the name typed
    std::vector<std::string> events;
};

void PrintTo(const EventsCase &c, std::ostream *out)
{
    *out << c.name;
}

class TestEvents : public AppTest, public testing::WithParamInterface<EventsCase> {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ::TestEvents = &m_log;
    }
    void TearDown() override
    {
        ::TestEvents = nullptr;
        AppTest::TearDown();
    }
    void Take(const Step &step)
    {
        switch (step.kind) {
        case Step::Answer:
            Answer(step.option);
            break;
        case Step::Press:
            Click(Form2->Button1);
            break;
        case Step::CloseTheWindow:
            Form2->close();
            break;
        case Step::TypeName:
            Form1->Edit1->Text = Ansi(step.text);
            break;
        case Step::TypeClass:
            Form1->Edit2->Text = Ansi(step.text);
            break;
        }
    }

    EventLog m_log;
};

// What the journal records comes only from these events: the standing each carries must be the one of that
// moment, the name and class as the data window reads then.
TEST_P(TestEvents, CarryWhereTheTestStands)
{
    const EventsCase &c = GetParam();
    if (c.testFile)
        WriteTestFile(Bytes(c.testFile));
    Form1->Show();
    Form1->Edit1->Text = Ansi("Иванов Иван");
    Form1->Edit2->Text = Ansi("5А");
    Click(Form1->Button2);
    for (const Step &step : c.steps)
        Take(step);
    EXPECT_EQ(m_log.Lines(), c.events);
}

const EventsCase eventsCases[] = {
    {"AWholeTest", threeQuestions,
        {{Step::Answer, 1}, {Step::Answer, 1}, {Step::Answer, 2},
            {Step::Press}}, // after the end nothing is judged
        {"opened", "started: Иванов Иван, 5А, 1/0", "judged 1/1 right: Иванов Иван, 5А, 1/1",
            "judged 1/0 wrong: Иванов Иван, 5А, 2/1", "judged 2/2 right: Иванов Иван, 5А, 3/2",
            "ended: Иванов Иван, 5А, 3/2", "ended: Иванов Иван, 5А, 3/2"}},
    {"ClosedWithTheNextQuestionOnDisplay", threeQuestions, {{Step::Answer}, {Step::CloseTheWindow}},
        {"opened", "started: Иванов Иван, 5А, 1/0", "judged -1/1 wrong: Иванов Иван, 5А, 1/0",
            "closed: Иванов Иван, 5А, 2/0"}},
    {"TheNameAsTheDataWindowReadsAtEachEvent", threeQuestions,
        {{Step::TypeName, -1, "Петров Пётр"}, {Step::Answer, 1}, {Step::TypeClass, -1, "6Б"},
            {Step::CloseTheWindow}},
        {"opened", "started: Иванов Иван, 5А, 1/0", "judged 1/1 right: Петров Пётр, 5А, 1/1",
            "closed: Петров Пётр, 6Б, 2/1"}},
    {"AFileWithoutQuestions", "", {{Step::Press}},
        {"opened", "started without a question: Иванов Иван, 5А, 0/0", "ended: Иванов Иван, 5А, 0/0"}},
    {"NoTestFile", nullptr, {{Step::Press}, {Step::CloseTheWindow}}, {"closed: Иванов Иван, 5А, 0/0"}},
};

INSTANTIATE_TEST_SUITE_P(Runs, TestEvents, testing::ValuesIn(eventsCases),
    [](const testing::TestParamInfo<EventsCase> &info) { return std::string(info.param.name); });

} // namespace
