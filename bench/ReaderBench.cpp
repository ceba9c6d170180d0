// Throughput of the test file reader against a bare fgets loop over the same file. The reader reads
// pieces of at most 199 bytes through TextModeFile, trims each and classifies it by its markers, as the
// question reader does; the plain loop only calls std::fgets with the same 200-byte buffer.
//
// The test file (over 100 MB) is generated once into a temporary folder, which is removed at exit.

#include "base/AnsiString.h"
#include "base/TextModeFile.h"
#include "base/Win1251.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t TargetBytes = 104 * 1024 * 1024;

struct Corpus {
    fs::path folder;
    std::string file;
    std::int64_t bytes = 0;
};

Corpus g_corpus;

// Question blocks like a teacher writes them, with the usual untidiness: CR LF on some blocks, blank
// lines, indented markers and now and then a line far longer than the 199-byte pieces.
std::string MakePattern(std::size_t length)
{
    std::mt19937 random(2024);
    const std::string words[]
        = {"Сколько"_ansi.Bytes(), "будет"_ansi.Bytes(), "столица"_ansi.Bytes(), "какой"_ansi.Bytes(),
            "река"_ansi.Bytes(), "год"_ansi.Bytes(), "число"_ansi.Bytes(), "и"_ansi.Bytes()};
    auto phrase = [&](std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0)
                text += ' ';
            text += words[random() % std::size(words)];
        }
        return text;
    };
    std::string pattern;
    for (int question = 1; pattern.size() < length; ++question) {
        const char *eol = question % 3 == 0 ? "\r\n" : "\n";
        const bool longLine = question % 40 == 0;
        // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about chains of string +.
        pattern += std::to_string(question);
        pattern += ". &";
        pattern += phrase(longLine ? 60 + random() % 60 : 3 + random() % 8);
        pattern += "?";
        pattern += eol;
        const int options = 3 + static_cast<int>(random() % 3);
        const int correct = static_cast<int>(random() % options);
        for (int option = 0; option < options; ++option) {
            pattern += option % 2 ? "  " : "";
            pattern += '#';
            pattern += option == correct ? "5 " : std::to_string(option % 4 + 1) + " ";
            pattern += phrase(1 + random() % 4) + eol;
        }
        pattern += "$";
        pattern += eol;
        if (question % 4 == 0)
            pattern += eol;
    }
    return pattern;
}

bool GenerateCorpus()
{
    std::string folder = (fs::temp_directory_path() / "reader-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data()))
        return false;
    g_corpus.folder = folder;
    g_corpus.file = (g_corpus.folder / "test.txt").string();
    const std::string pattern = MakePattern(4 * 1024 * 1024);
    std::ofstream out(g_corpus.file, std::ios::binary);
    while (g_corpus.bytes < TargetBytes) {
        out.write(pattern.data(), static_cast<std::streamsize>(pattern.size()));
        g_corpus.bytes += static_cast<std::int64_t>(pattern.size());
    }
    return static_cast<bool>(out.flush());
}

// The reader's loop: a piece, trimmed, classified.
std::int64_t ReadPieces()
{
    TextModeFile file;
    if (file.Open(g_corpus.file) != 0)
        return -1;
    char buffer[200];
    std::int64_t kinds = 0;
    AnsiString line;
    while (!file.Eof()) {
        if (file.Gets(buffer, sizeof buffer) < 0)
            break;
        line.AssignTrimmed(buffer);
        if (line.Pos("&"))
            kinds += 1;
        else if (line.Pos("#"))
            kinds += line.Pos("#5") ? 3 : 2;
        else if (line.Pos("$"))
            kinds += 4;
    }
    return kinds;
}

// The stream alone, without the per-line string work, to show where the time goes.
std::int64_t ReadStream()
{
    TextModeFile file;
    if (file.Open(g_corpus.file) != 0)
        return -1;
    char buffer[200];
    std::int64_t lines = 0;
    while (file.Gets(buffer, sizeof buffer) > 0)
        ++lines;
    return lines;
}

std::int64_t ReadPlain()
{
    std::FILE *file = std::fopen(g_corpus.file.c_str(), "r");
    if (!file)
        return -1;
    char buffer[200];
    std::int64_t lines = 0;
    while (std::fgets(buffer, sizeof buffer, file))
        ++lines;
    std::fclose(file);
    return lines;
}

void BM_PieceReader(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadPieces());
    state.SetBytesProcessed(state.iterations() * g_corpus.bytes);
}

void BM_PlainFgets(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadPlain());
    state.SetBytesProcessed(state.iterations() * g_corpus.bytes);
}

// All three loops in each iteration, taking turns at going first, so that they see the same machine load.
void BM_OursOverPlain(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    std::int64_t (*const loops[])() = {ReadPieces, ReadPlain, ReadStream};
    constexpr int Count = static_cast<int>(std::size(loops));
    Clock::duration spent[Count] {};
    int first = 0;
    for (auto _ : state) {
        for (int turn = 0; turn < Count; ++turn) {
            const int loop = (first + turn) % Count;
            const auto start = Clock::now();
            benchmark::DoNotOptimize(loops[loop]());
            spent[loop] += Clock::now() - start;
        }
        first = (first + 1) % Count;
    }
    const double bytes = static_cast<double>(state.iterations() * g_corpus.bytes);
    auto seconds = [&](int loop) { return std::chrono::duration<double>(spent[loop]).count(); };
    state.counters["ours_MB/s"] = bytes / seconds(0) / 1e6;
    state.counters["plain_MB/s"] = bytes / seconds(1) / 1e6;
    state.counters["time_ours/plain"] = seconds(0) / seconds(1);
    state.counters["time_stream/plain"] = seconds(2) / seconds(1);
}

BENCHMARK(BM_PieceReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFgets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursOverPlain)->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const bool generated = GenerateCorpus();
    if (generated) {
        std::cerr << "Test file: " << g_corpus.bytes / (1024 * 1024) << " MiB\n";
        ReadPlain(); // into the page cache before anything is timed
        benchmark::RunSpecifiedBenchmarks();
    } else {
        std::cerr << "Could not write the test file\n";
    }
    benchmark::Shutdown();
    std::error_code ignored;
    if (!g_corpus.folder.empty())
        fs::remove_all(g_corpus.folder, ignored);
    return generated ? 0 : 1;
}
