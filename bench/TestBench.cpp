// A whole test through the real reader on the real (offscreen) test window: questions per second, and the
// peak memory of a test of 1,000 questions beside one of 100,000, each measured in a process of its own.
//
//   test_bench            runs both sizes and compares them
//   test_bench N          runs one test of N questions and prints its figures

#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "toolkit/TApplication.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The kernel's high-water mark of this process's resident memory; strtol skips the blanks after
// the six characters of "VmHWM:" and stops at the unit. -1 when the line is missing.
long PeakKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// Writes into the current folder, so the caller must have changed to it first. The stream closes
// on return, which puts the whole file in place before StartTest opens it.
void WriteTest(int questions)
{
    std::ofstream out(TestFileNames[0], std::ios::binary);
    for (int i = 0; i < questions; ++i)
        out << i << ". &Question " << i
            << " of the benchmark?\r\n#1 first\r\n#5 second\r\n#1 third\r\n#1 fourth\r\n$\r\n";
}

int RunOne(int questions)
{
    int argc = 1;
    char name[] = "test_bench";
    char *argv[] = {name, nullptr};
    // Qt picks its platform when QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    WriteTest(questions);
    TApplication application;
    Application->CreateForm(Form2);

    const auto start = std::chrono::steady_clock::now();
    int asked = 0;
    for (bool more = StartTest(); more; more = LoadQuestion()) {
        // The choice cycles through the four options and "#5" marks index 1, so one answer in four
        // is right: 250 of 1,000.
        Form2->RadioGroup1->ItemIndex = asked % 4;
        // Judge before the next LoadQuestion, which resets CorrectIndex.
        JudgeAnswer();
        ++asked;
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    // RunChild finds the figure by the words "peak memory "; change both together.
    std::printf("questions %d asked %d correct %d: %.0f questions/s, peak memory %ld KiB\n", questions, asked,
        CorrectCount, asked / seconds.count(), PeakKilobytes());
    return asked == questions ? 0 : 1;
}

// A process's peak never falls, so each size needs a fresh process for its own figure.
long RunChild(const char *self, int questions)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        const std::string count = std::to_string(questions);
        execl(self, self, count.c_str(), static_cast<char *>(nullptr));
        // Reached only when execl fails; _exit leaves the stdio buffers copied from the parent
        // unflushed.
        _exit(127);
    }
    // While the parent held this end open, read would never report the end of the output.
    close(pipeFds[1]);
    std::string output;
    char chunk[256];
    for (ssize_t n; (n = read(pipeFds[0], chunk, sizeof chunk)) > 0;)
        output.append(chunk, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    // Waiting only after the pipe is drained keeps a child from blocking on a full pipe.
    waitpid(child, &status, 0);
    std::fputs(output.c_str(), stdout);
    const auto at = output.find("peak memory ");
    return at == std::string::npos ? -1 : std::strtol(output.c_str() + at + 12, nullptr, 10);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1)
        return RunOne(std::atoi(argv[1]));
    const long small = RunChild("/proc/self/exe", 1000);
    const long large = RunChild("/proc/self/exe", 100000);
    if (small < 0 || large < 0)
        return 1;
    const long growth = large - small;
    std::printf("peak memory growth from 1,000 to 100,000 questions: %ld KiB (target: at most 2048 KiB) %s\n",
        growth, growth <= 2048 ? "ok" : "MISSED");
    return growth <= 2048 ? 0 : 1;
}
