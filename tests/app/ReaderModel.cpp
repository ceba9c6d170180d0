#include "ReaderModel.h"

#include <cstddef>

namespace ReaderModel {

namespace {

constexpr std::size_t PieceLimit = 199; // bytes a read takes at most, before the buffer's zero byte

bool IsTrimmed(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

} // namespace

void Translate(std::string_view file, std::string &text)
{
    for (char c : file) {
        if (c == '\x1A')
            break;
        if (c != '\r')
            text.push_back(c);
    }
}

Piece PieceAt(std::string_view text, std::size_t at)
{
    const std::size_t lf = text.find('\n', at);
    const std::size_t toLineEnd = lf == std::string_view::npos ? text.size() - at : lf - at + 1;
    const std::size_t length = toLineEnd < PieceLimit ? toLineEnd : PieceLimit;
    // Only a read that wanted one more byte than the file had notices the end.
    const bool setsEnd = lf == std::string_view::npos && length < PieceLimit;
    return {text.substr(at, length), setsEnd};
}

std::string_view LineOf(std::string_view piece)
{
    std::string_view line = piece.substr(0, piece.find('\0'));
    std::size_t first = 0;
    while (first < line.size() && IsTrimmed(line[first]))
        ++first;
    std::size_t last = line.size();
    while (last > first && IsTrimmed(line[last - 1]))
        --last;
    return line.substr(first, last - first);
}

int Outcome::CorrectFor(const std::vector<int> &selection) const
{
    int correct = 0;
    for (std::size_t i = 0; i < asked.size() && i < selection.size(); ++i)
        correct += selection[i] == asked[i].correct ? 1 : 0;
    return correct;
}

Outcome Read(const std::string &file, const std::string &initialCaption)
{
    std::string text;
    Translate(file, text);
    std::vector<Piece> pieces;
    for (std::size_t at = 0; at < text.size(); at += pieces.back().bytes.size())
        pieces.push_back(PieceAt(text, at));
    Outcome outcome;
    Display display;
    display.caption = initialCaption;
    std::size_t next = 0;
    bool end = false;

    // One call of the reader: true when a block closed by an end line is on display.
    auto load = [&]() {
        display.options.clear();
        if (end)
            return false;
        display.correct = -1;
        while (!end) {
            if (next == pieces.size()) {
                end = true; // a read that gets no byte at all
                return false;
            }
            const Piece &piece = pieces[next++];
            end = piece.setsEnd;
            const std::string_view line = LineOf(piece.bytes);
            if (const std::size_t amp = line.find('&'); amp != std::string_view::npos) {
                display.caption = line.substr(amp + 1);
                ++outcome.questionCount;
            } else if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) {
                if (line.find("#5") != std::string_view::npos)
                    display.correct = static_cast<int>(display.options.size());
                // The marker, its digit and the separator after it go.
                display.options.emplace_back(
                    line.size() > hash + 3 ? line.substr(hash + 3) : std::string_view());
            } else if (line.find('$') != std::string_view::npos) {
                return true;
            }
        }
        return false;
    };

    while (load())
        outcome.asked.push_back(display);
    outcome.atEnd = display;
    return outcome;
}

} // namespace ReaderModel
