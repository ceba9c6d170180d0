// Start-up time of testmark against a minimal Qt program with the same first window, as whole processes:
// each run goes from spawning the process to its exit at its first window's exposure. The two variants
// run alternately so that both see the same machine state; the medians and their ratio are printed, for the
// time and for the peak resident memory the kernel reports for each process.
//
// Usage: startup_ratio [RUNS]   (default 20 each; the variants are looked for beside this program)
// Without DISPLAY or WAYLAND_DISPLAY the variants run on Qt's offscreen platform.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

struct Run {
    double ms;
    double peakKb;
};

Run RunOnce(const std::string &program)
{
    char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        std::perror(program.c_str());
        std::exit(2);
    }
    int status = 0;
    rusage usage {};
    wait4(pid, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s did not end cleanly\n", program.c_str());
        std::exit(2);
    }
    return {
        std::chrono::duration<double, std::milli>(end - start).count(), static_cast<double>(usage.ru_maxrss)};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::filesystem::path here = std::filesystem::canonical("/proc/self/exe").parent_path();
    const std::string testmark = (here / "startup_testmark").string();
    const std::string plain = (here / "startup_plain_qt").string();

    RunOnce(testmark); // warm the file cache for both
    RunOnce(plain);
    std::vector<double> ours, theirs, ourPeak, theirPeak;
    for (int i = 0; i < runs; ++i) {
        const Run a = RunOnce(testmark);
        const Run b = RunOnce(plain);
        ours.push_back(a.ms);
        theirs.push_back(b.ms);
        ourPeak.push_back(a.peakKb);
        theirPeak.push_back(b.peakKb);
    }
    const double a = Median(ours);
    const double b = Median(theirs);
    std::printf("platform: %s, runs: %d each\n",
        std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "default", runs);
    std::printf("testmark to first window:     median %.1f ms\n", a);
    std::printf("plain Qt to first window:     median %.1f ms\n", b);
    std::printf("ratio testmark / plain Qt:    %.3f\n", a / b);
    const double peakA = Median(ourPeak);
    const double peakB = Median(theirPeak);
    std::printf("peak memory testmark:         median %.0f KiB\n", peakA);
    std::printf("peak memory plain Qt:         median %.0f KiB\n", peakB);
    std::printf("peak memory ratio:            %.3f\n", peakA / peakB);
    return 0;
}
