/*
 * Records question blocks in memory by standing in for the reader's display, so a test file can be
 * walked without a window. Read puts a local recorder into the global ReaderDisplay, and the
 * reader then fills m_block through Clear, SetCaption and AddOption. Because that display is
 * shared, two reads must not overlap.
 */
#include "reader/QuestionRecorder.h"

#include "reader/TestReader.h"

#include <limits>

void QuestionRecorder::SetCaption(const AnsiString &caption)
{
    m_block.caption = caption;
    if (m_block.questionLines < std::numeric_limits<std::int32_t>::max())
        ++m_block.questionLines;
}

void QuestionRecorder::Clear()
{
    m_block.options.clear();
    m_block.questionLines = 0;
    m_block.optionLines = 0;
    m_block.correct = -1;
    m_chosen = -1;
}

void QuestionRecorder::AddOption(const AnsiString &text, bool kept)
{
    // Taken before the count grows, so the third option gets 2. Options past MaxOptions are
    // numbered too, so correct may differ from the text's index in options.
    const std::int32_t number = m_block.optionLines;
    if (m_block.optionLines < std::numeric_limits<std::int32_t>::max())
        ++m_block.optionLines;
    if (kept)
        m_block.correct = number;
    // Past the limit only a kept option is shown, in the one place after the first MaxOptions.
    if (m_block.options.size() < static_cast<std::size_t>(MaxOptions))
        m_block.options.push_back(text);
    else if (!kept)
        return;
    else if (m_block.options.size() == static_cast<std::size_t>(MaxOptions))
        m_block.options.push_back(text);
    else
        m_block.options.back() = text;
}

QuestionRecorder::Ending QuestionRecorder::Read(std::unique_ptr<TextModeFile> file,
    const std::function<void(const Block &)> &asked, const AnsiString &caption)
{
    QuestionRecorder recorder;
    recorder.m_block.caption = caption;
    // Declared after recorder and so destroyed before it: EndTest still finds a live display, even
    // if asked throws.
    struct Restore {
        QuestionDisplay *display;
        ~Restore()
        {
            // A test stopped early must not read on into a display that is gone.
            EndTest();
            ReaderDisplay = display;
        }
    } restore {ReaderDisplay};
    ReaderDisplay = &recorder;
    for (bool more = StartTestWith(std::move(file)); more; more = LoadQuestion()) {
        if (asked)
            asked(recorder.Shown());
        JudgeAnswer();
    }
    Ending ending;
    // Lines present once the loop stops belong to a block never passed to asked.
    if (recorder.Shown().questionLines > 0 || recorder.Shown().optionLines > 0)
        ending.cutOff = recorder.Shown();
    ending.questionLines = QuestionCount;
    JudgeAnswer();
    LoadQuestion();
    ending.afterEnd = recorder.Shown();
    return ending;
}
