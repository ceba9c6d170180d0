// Arbitrary bytes as "Тест.txt": a whole test is run on them through the reader with changing selections on
// the real (offscreen) radio group, then the results are computed. Every outcome is also compared with the
// independent model of the byte rules from the test suite, and every vector scanning path of the reader
// with the plain byte loop.

#include "ReaderModel.h"
#include "TextBytes.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "base/Exception.h"
#include "base/PieceScan.h"
#include "toolkit/TApplication.h"

#include <QApplication>
#include <QDir>
#include <QRadioButton>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Stops the run with the input saved by libFuzzer as a crash.
void Require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "reader differs from the model: %s\n", what);
        std::abort();
    }
}

std::vector<std::string> Options(TRadioGroup *display)
{
    std::vector<std::string> texts;
    for (int i = 0; i < display->Items->Count(); ++i)
        texts.push_back(display->Items->Strings(i).Bytes());
    return texts;
}

// The model knows no widget limit; the display keeps only the first MaxItems options, and after them the
// correct one when it lies further on.
std::vector<std::string> Shown(const std::vector<std::string> &options, int correct)
{
    const auto limit = static_cast<std::ptrdiff_t>(TRadioGroup::MaxItems);
    if (static_cast<std::ptrdiff_t>(options.size()) <= limit)
        return options;
    std::vector<std::string> shown(options.begin(), options.begin() + limit);
    if (correct >= TRadioGroup::MaxItems)
        shown.push_back(options[static_cast<std::size_t>(correct)]);
    return shown;
}

// The vector paths against the plain loop: the scan at every offset of the translated bytes, and the whole
// file read piece by piece.
void CompareScanPaths(const std::uint8_t *data, std::size_t size)
{
    const std::string text = TextModeBytes(std::string_view(reinterpret_cast<const char *>(data), size));
    std::vector<char> buffer(text.begin(), text.end());
    buffer.resize(text.size() + PieceScan::Padding, '#');
    const PieceScan::Functions plain = PieceScan::For(PieceScan::Path::Plain);
    for (PieceScan::Path path : {PieceScan::Path::Sse2, PieceScan::Path::Avx2}) {
        if (!PieceScan::Available(path))
            continue;
        const PieceScan::Functions other = PieceScan::For(path);
        for (std::size_t at = 0; at <= text.size(); ++at) {
            Require(other.scan(buffer.data() + at, text.size() - at)
                    == plain.scan(buffer.data() + at, text.size() - at),
                "a vector scan");
        }
        TextModeFile expected, got;
        expected.UseScan(plain);
        got.UseScan(other);
        Require(expected.Open(TestFileNames[0]) == 0 && got.Open(TestFileNames[0]) == 0, "open");
        for (;;) {
            TextModeFile::Piece a, b;
            const bool more = expected.Next(a);
            Require(got.Next(b) == more, "a vector path's end");
            Require(got.Eof() == expected.Eof(), "a vector path's end flag");
            if (!more)
                break;
            Require(a.bytes == b.bytes && a.scan == b.scan, "a vector path's piece");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication qt(*argc, *argv);
    static QTemporaryDir folder;
    if (!folder.isValid() || !QDir::setCurrent(folder.path()))
        std::abort();
    static TApplication application;
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->CreateForm(Form2);
    Application->CreateForm(Form3);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::FILE *file = std::fopen(TestFileNames[0], "wb");
    if (!file)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
    CompareScanPaths(data, size);

    // The selections follow from the input, so that a saved input replays the same run.
    std::uint64_t state = 1469598103934665603ull;
    for (std::size_t i = 0; i < size; ++i)
        state = (state ^ data[i]) * 1099511628211ull;
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<unsigned>(state >> 33);
    };

    TRadioGroup *display = Form2->RadioGroup1;
    const ReaderModel::Outcome expected = ReaderModel::Read(
        std::string(reinterpret_cast<const char *>(data), size), display->Caption().Bytes());
    std::vector<int> selection;
    std::size_t question = 0;
    for (bool more = StartTest(); more; more = LoadQuestion(), ++question) {
        Require(question < expected.asked.size(), "more questions");
        Require(display->Caption().Bytes() == expected.asked[question].caption, "question text");
        Require(Options(display) == Shown(expected.asked[question].options, expected.asked[question].correct),
            "options");
        Require(CorrectIndex == expected.asked[question].correct, "correct option");
        Require(display->ItemIndex() == -1, "a preselected option");
        const int count = display->Items->Count();
        int choice = static_cast<int>(next() % static_cast<unsigned>(count + 2)) - 1; // one past the end too
        switch (next() % 3) {
        case 0:
            display->ItemIndex = choice;
            break;
        case 1:
            QCoreApplication::sendPostedEvents(display, QEvent::LayoutRequest);
            if (QRadioButton *button = display->Button(choice))
                button->click();
            break;
        default:
            break;
        }
        choice = display->ItemIndex();
        selection.push_back(choice);
        JudgeAnswer();
    }
    Require(question == expected.asked.size(), "fewer questions");
    Require(QuestionCount == expected.questionCount, "question count");
    Require(CorrectCount == expected.CorrectFor(selection), "correct count");
    Require(display->Caption().Bytes() == expected.atEnd.caption, "question text at the end");
    Require(Options(display) == Shown(expected.atEnd.options, expected.atEnd.correct), "options at the end");
    if (next() % 2) { // a press after the end counts nothing
        JudgeAnswer();
        Require(!LoadQuestion(), "a question after the end");
    }
    try {
        FillResults();
        Require(QuestionCount > 0, "results without a question");
    } catch (const EDivByZero &) {
        Require(QuestionCount == 0, "no results with a question");
    }
    return 0;
}
