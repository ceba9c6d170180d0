#pragma once

#include <string>
#include <vector>

// An independent statement of the test file's byte rules, for checking the real reader against it. It
// works on the whole file at once with std::string and shares no code with the program: the text-mode
// translation, the 199-byte pieces, the trimming, the markers and the end flag are written out again here.
namespace ReaderModel {

// What the question display holds at one moment, as raw Windows-1251 bytes.
struct Display {
    std::string caption;
    std::vector<std::string> options;
    int correct = -1; // the correct option's index, -1 when the question has none
};

struct Outcome {
    std::vector<Display> asked; // each question put on display and waiting for an answer, in order
    Display atEnd; // the display once the end is reported (correct not meaningful)
    int questionCount = 0;
    // Correct answers when question i is answered with selection[i] (-1: nothing chosen).
    int CorrectFor(const std::vector<int> &selection) const;
};

// Reads `file` as the program reads "Тест.txt", starting with `initialCaption` on display.
Outcome Read(const std::string &file, const std::string &initialCaption);

} // namespace ReaderModel
