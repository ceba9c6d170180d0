// Throughput of the test file reader against a bare fgets loop over the same file. The reader takes
// pieces of at most 199 bytes from TextModeFile::Next, classified in the same pass, and cuts the question
// and option texts as the question reader does; the plain loop only calls std::fgets with the same 200-byte
// buffer. The reader runs once with each scanning path the processor has: SSE2 (the x86-64 baseline) and
// AVX2.
//
// The test file (over 100 MB) is generated once into a temporary folder, which is removed at exit.

#include "base/AnsiString.h"
#include "base/PieceScan.h"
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
#include <time.h>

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

// The reader's loop: a piece, classified, its question or option text cut. The text is handed on as a view,
// as the reader hands it to the question display, which copies what it keeps.
std::int64_t ReadPieces(PieceScan::Path path)
{
    TextModeFile file;
    file.UseScan(PieceScan::For(path));
    if (file.Open(g_corpus.file) != 0)
        return -1;
    std::int64_t kinds = 0;
    std::int64_t textBytes = 0;
    TextModeFile::Piece piece;
    auto cut = [&](std::size_t from) {
        const std::size_t end = piece.scan.trimEnd;
        const std::string_view text = from < end ? piece.bytes.substr(from, end - from) : std::string_view();
        benchmark::DoNotOptimize(text.data());
        textBytes += static_cast<std::int64_t>(text.size());
    };
    while (!file.Eof() && file.Next(piece)) {
        if (piece.scan.ampersand >= 0) {
            cut(static_cast<std::size_t>(piece.scan.ampersand) + 1);
            kinds += 1;
        } else if (piece.scan.hash >= 0) {
            cut(static_cast<std::size_t>(piece.scan.hash) + 3);
            kinds += piece.scan.hashFive ? 3 : 2;
        } else if (piece.scan.dollar >= 0) {
            kinds += 4;
        }
    }
    return kinds + textBytes;
}

std::int64_t ReadPiecesSse2()
{
    return ReadPieces(PieceScan::Path::Sse2);
}

std::int64_t ReadPiecesAvx2()
{
    return ReadPieces(PieceScan::Path::Avx2);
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
        benchmark::DoNotOptimize(ReadPieces(PieceScan::Best().path));
    state.SetBytesProcessed(state.iterations() * g_corpus.bytes);
}

void BM_PlainFgets(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadPlain());
    state.SetBytesProcessed(state.iterations() * g_corpus.bytes);
}

// The processor time of this thread: on a shared machine it counts only what the loop itself costs, the
// kernel's copying of the file included.
double ThreadSeconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// All loops in each iteration, taking turns at going first, so that they see the same machine load. The
// AVX2 loop runs only where the processor has AVX2. Ratios of elapsed time (time_) and of processor time
// (cpu_) against the plain fgets loop.
void BM_OursOverPlain(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    const bool avx2 = PieceScan::Available(PieceScan::Path::Avx2);
    std::int64_t (*const loops[])() = {ReadPiecesSse2, ReadPlain, ReadStream, ReadPiecesAvx2};
    const char *const names[] = {"sse2", "plain", "stream", "avx2"};
    const int count = avx2 ? 4 : 3;
    Clock::duration spent[4] {};
    double cpu[4] {};
    int first = 0;
    for (auto _ : state) {
        for (int turn = 0; turn < count; ++turn) {
            const int loop = (first + turn) % count;
            const auto start = Clock::now();
            const double startCpu = ThreadSeconds();
            benchmark::DoNotOptimize(loops[loop]());
            cpu[loop] += ThreadSeconds() - startCpu;
            spent[loop] += Clock::now() - start;
        }
        first = (first + 1) % count;
    }
    const double bytes = static_cast<double>(state.iterations() * g_corpus.bytes);
    auto seconds = [&](int loop) { return std::chrono::duration<double>(spent[loop]).count(); };
    state.counters["plain_MB/s"] = bytes / seconds(1) / 1e6;
    for (int loop : {0, 2, 3}) {
        if (loop >= count)
            continue;
        const std::string name = names[loop];
        if (loop != 2)
            state.counters[name + "_MB/s"] = bytes / seconds(loop) / 1e6;
        state.counters["time_" + name + "/plain"] = seconds(loop) / seconds(1);
        state.counters["cpu_" + name + "/plain"] = cpu[loop] / cpu[1];
    }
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
