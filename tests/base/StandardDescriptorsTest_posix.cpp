#include "base/StandardDescriptors.h"

#include <climits>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// In a child process, so that this one keeps its own descriptors: the three are closed, the guard runs,
// and the exit status tells what it left (bit n set: descriptor n is not /dev/null).
int ChildWithClosedDescriptors()
{
    const pid_t child = fork();
    if (child == 0) {
        ::close(0);
        ::close(1);
        ::close(2);
        const bool filled = OpenStandardDescriptors();
        int wrong = filled ? 0 : 8;
        for (int fd = 0; fd <= 2; ++fd) {
            char target[PATH_MAX] = {};
            const std::string link = "/proc/self/fd/" + std::to_string(fd);
            const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
            if (length <= 0 || std::string(target, static_cast<std::size_t>(length)) != "/dev/null")
                wrong |= 1 << fd;
        }
        // The next file opened must not take one of the three.
        const int next = ::open("/dev/null", O_RDONLY);
        if (next <= 2)
            wrong |= 16;
        _exit(wrong);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(StandardDescriptors, ClosedOnesAreOpenedOnDevNull)
{
    EXPECT_EQ(ChildWithClosedDescriptors(), 0);
}

TEST(StandardDescriptors, OpenOnesAreLeftAlone)
{
    const int before = ::fcntl(2, F_GETFD);
    ASSERT_NE(before, -1);
    char target[PATH_MAX] = {};
    const ssize_t length = ::readlink("/proc/self/fd/2", target, sizeof target - 1);
    EXPECT_TRUE(OpenStandardDescriptors());
    char after[PATH_MAX] = {};
    EXPECT_EQ(::readlink("/proc/self/fd/2", after, sizeof after - 1), length);
    EXPECT_STREQ(after, target);
}
