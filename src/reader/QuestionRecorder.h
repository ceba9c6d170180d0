#pragma once

#include "reader/QuestionDisplay.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TextModeFile;

// A question display that keeps what it shows instead of showing it: the tools read a test file with the
// program's reader on one, without a window. It keeps the options as the test window does, at most
// MaxOptions of them and then only a kept one after them, so that a block reads as the student sees it.
class QuestionRecorder : public QuestionDisplay {
public:
    // The test window's limit (its radio group's MaxItems).
    static constexpr int MaxOptions = 4096;

    // One question block as the display shows it once the reader has read it.
    struct Block {
        AnsiString caption; // the caption then shown: the last question line read so far, of any block
        std::vector<AnsiString> options; // as shown, the file's bytes after the reader's cuts
        std::int32_t questionLines = 0; // the question lines of this block, each of which counts
        std::int32_t optionLines = 0; // the option lines of this block, those past the limit included
        std::int32_t correct = -1; // the correct option by the number of options before it; -1 for none
    };

    // How a test ends, after its asked blocks.
    struct Ending {
        // The block that the file's end cut off: shown with the results, never asked; none when the last
        // block was closed by its end line or held neither a question nor an option line.
        std::optional<Block> cutOff;
        // What the display shows at every further press of ">>>" after the end (no answer counts then).
        Block afterEnd;
        std::int32_t questionLines = 0; // all the file's question lines, those of the cut-off block too
    };

    void SetCaption(const AnsiString &caption) override;
    void Clear() override;
    void AddOption(const AnsiString &text, bool kept) override;
    std::int32_t Chosen() const override { return m_chosen; }

    // The option the next answer chooses, as Chosen gives it; cleared with the options.
    void Choose(std::int32_t number) { m_chosen = number; }
    const Block &Shown() const { return m_block; }

    // Reads the whole test from `file` with the program's reader on a recorder, telling `asked` of every
    // block the program asks, in order, answered with nothing chosen. `caption` is what the display shows
    // before the first question line (the test window shows its layout's caption). The reader's display is
    // put back as it was and its test left as a finished test leaves it.
    static Ending Read(std::unique_ptr<TextModeFile> file, const std::function<void(const Block &)> &asked,
        const AnsiString &caption = AnsiString());

private:
    Block m_block;
    std::int32_t m_chosen = -1;
};
