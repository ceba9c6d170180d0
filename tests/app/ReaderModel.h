#pragma once

#include <cstddef>
#include <string>
#include <string_view>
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

// The steps of Read on their own, for the stream and the scanner (the fuzz target of the byte rules).
// Appends the file's bytes to `text` as the reader's stream gives them: CR bytes vanish, the first Ctrl-Z
// ends the file.
void Translate(std::string_view file, std::string &text);
// A read of the translated text: its bytes, and whether it set the end flag by running out of bytes.
struct Piece {
    std::string_view bytes;
    bool setsEnd;
};
// The read that starts at `at` in the translated text: up to and including the next LF, at most 199 bytes.
Piece PieceAt(std::string_view text, std::size_t at);
// The usable text of a piece: up to its first zero byte, without control bytes and spaces at the ends.
std::string_view LineOf(std::string_view piece);

} // namespace ReaderModel
