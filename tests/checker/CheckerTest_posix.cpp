// The checker and what only POSIX has: a FIFO under the test file's name.
#include "AppFixture.h"

#include "checker/window/Checker.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The file is opened once: replaced by a FIFO after the reader's pass, it is not opened again, which
// would wait for a writer forever. A watcher stands in as that writer, so that a second open is seen, not
// waited on.
TEST_F(AppTest, CheckerOpensTheFileOnce)
{
    WriteTestFile(Bytes("&Q\n#5 a\n$\n"), "test.txt");
    std::atomic<bool> done {false};
    std::atomic<bool> reopened {false};
    std::thread watcher;
    const CheckReport report = Checker::Check("test.txt", [&] {
        ASSERT_EQ(std::remove("test.txt"), 0);
        ASSERT_EQ(mkfifo("test.txt", 0644), 0);
        watcher = std::thread([&] {
            while (!done) {
                // Succeeds only while someone has the FIFO open for reading.
                const int fd = ::open("test.txt", O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    reopened = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    });
    done = true;
    if (watcher.joinable())
        watcher.join();
    EXPECT_FALSE(reopened);
    EXPECT_EQ(report.exitCode, Checker::Clean) << report.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(report.lines.contains(QString::fromUtf8("    1) a — строка 2, верный")));
}

} // namespace
