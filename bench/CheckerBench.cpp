// testmark-check on a 1 GB file against a 1 KB one, as whole processes: peak memory must stay within 50 MB
// of the small file's, and its time is set against the program's reader alone over the same gigabyte,
// timed here in the same run. The gigabyte is sparse, zero bytes only (the case that once took 2.37 GB);
// a file of 32 MB of well-formed questions, where the checker has every text to check, is timed the same way.
//
//   checker_bench [ROUNDS]       (from an optimised build; writes its files into a temporary folder)

#include "app/Unit2.h"
#include "toolkit/TApplication.h"

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

struct Run {
    double seconds;
    double cpu; // processor time, user and system, which other load on the machine hardly changes
    long peakKb;
};

double Seconds(const timeval &t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

double ProcessCpu()
{
    timespec now {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// One run of the checker as its own process; its peak resident memory from the kernel.
Run Check(const std::string &checker, const std::string &file)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        std::freopen("/dev/null", "w", stdout);
        execl(checker.c_str(), checker.c_str(), file.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
        std::fprintf(stderr, "checker_bench: %s ended with %d\n", checker.c_str(), status);
        std::exit(1);
    }
    return {elapsed.count(), Seconds(usage.ru_utime) + Seconds(usage.ru_stime), usage.ru_maxrss};
}

// The program's reader alone over the same file, in this process: what the checker's speed is held to.
struct Read {
    double seconds;
    double cpu;
};

Read ReadOnly(const std::string &file)
{
    const auto start = std::chrono::steady_clock::now();
    const double startCpu = ProcessCpu();
    for (bool more = StartTestFrom(file); more; more = LoadQuestion())
        JudgeAnswer();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return {elapsed.count(), ProcessCpu() - startCpu};
}

void Summary(const char *what, std::vector<double> values, const char *unit)
{
    std::sort(values.begin(), values.end());
    double mean = 0;
    for (double v : values)
        mean += v;
    mean /= static_cast<double>(values.size());
    double spread = 0;
    for (double v : values)
        spread += (v - mean) * (v - mean);
    spread = values.size() > 1 ? std::sqrt(spread / static_cast<double>(values.size() - 1)) : 0;
    std::printf("%-44s median %9.2f %s  mean %9.2f ± %.2f  (min %.2f, max %.2f, n=%zu)\n", what,
        values[values.size() / 2], unit, mean, spread, values.front(), values.back(), values.size());
}

} // namespace

int main(int argc, char *argv[])
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string checker = TESTMARK_CHECK_PATH;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char *qtArgv[] = {argv[0], nullptr};
    QApplication qt(qtArgc, qtArgv);
    TApplication application;
    Application->CreateForm(Form2);

    QTemporaryDir folder;
    const std::string small = folder.filePath(QStringLiteral("small.txt")).toStdString();
    const std::string large = folder.filePath(QStringLiteral("large.txt")).toStdString();
    // A sparse gigabyte of zero bytes (the case that took 2.37 GB) and a kilobyte of the same.
    for (const auto &[name, size] : {std::pair {small, 1L << 10}, std::pair {large, 1L << 30}}) {
        if (std::FILE *f = std::fopen(name.c_str(), "wb"))
            std::fclose(f);
        if (truncate(name.c_str(), size) != 0)
            return 1;
    }

    // Questions as a teacher writes them, each block different from the last.
    const std::string questions = folder.filePath(QStringLiteral("questions.txt")).toStdString();
    if (std::FILE *f = std::fopen(questions.c_str(), "wb")) {
        for (long n = 1; std::ftell(f) < 32L << 20; ++n) {
            std::fprintf(f,
                "%ld. &\xD1\xEA\xEE\xEB\xFC\xEA\xEE \xE1\xF3\xE4\xE5\xF2 %ld + %ld?\r\n"
                "#1 %ld\r\n#5 %ld\r\n#1 %ld\r\n#1 %ld\r\n$\r\n\r\n",
                n, n, n % 97, n + 1, n + n % 97, n * 2, n + 10);
        }
        std::fclose(f);
    }
    // Into the page cache before anything is timed.
    ReadOnly(large);
    ReadOnly(questions);

    std::vector<double> smallPeak, largePeak, growth, startTime, checkTime, readTime, ratio, cpuRatio;
    std::vector<double> questionsCheck, questionsRead, questionsRatio, questionsCpuRatio;
    for (int round = 0; round < rounds; ++round) {
        const Run s = Check(checker, small);
        const Run l = Check(checker, large);
        const Read reader = ReadOnly(large);
        const Run q = Check(checker, questions);
        const Read questionsReader = ReadOnly(questions);
        smallPeak.push_back(static_cast<double>(s.peakKb) / 1024);
        largePeak.push_back(static_cast<double>(l.peakKb) / 1024);
        growth.push_back(static_cast<double>(l.peakKb - s.peakKb) / 1024);
        startTime.push_back(s.seconds);
        checkTime.push_back(l.seconds);
        readTime.push_back(reader.seconds);
        // The process's start-up (Qt, the test window) is paid once whatever the file: the 1 KB run's time.
        ratio.push_back((l.seconds - s.seconds) / reader.seconds);
        cpuRatio.push_back((l.cpu - s.cpu) / reader.cpu);
        questionsCheck.push_back(q.seconds);
        questionsRead.push_back(questionsReader.seconds);
        questionsRatio.push_back((q.seconds - s.seconds) / questionsReader.seconds);
        questionsCpuRatio.push_back((q.cpu - s.cpu) / questionsReader.cpu);
    }
    Summary("peak memory, 1 KB file", smallPeak, "MB");
    Summary("peak memory, 1 GB file", largePeak, "MB");
    Summary("peak memory, 1 GB minus 1 KB (target < 50)", growth, "MB");
    Summary("checker on 1 KB, whole process (start-up)", startTime, "s");
    Summary("checker on 1 GB, whole process", checkTime, "s");
    Summary("reader alone on 1 GB, in this process", readTime, "s");
    Summary("(checker 1 GB - checker 1 KB) / reader", ratio, "x");
    Summary("the same in processor time", cpuRatio, "x");
    Summary("checker on 32 MB of questions", questionsCheck, "s");
    Summary("reader alone on 32 MB of questions", questionsRead, "s");
    Summary("(checker 32 MB - checker 1 KB) / reader", questionsRatio, "x");
    Summary("the same in processor time", questionsCpuRatio, "x");
    return 0;
}
