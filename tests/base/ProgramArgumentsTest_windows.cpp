// The process's own command line, which other processes read (Task Manager), holds nothing after the
// program's name once the program has forgotten its arguments.

#include "base/ProgramArguments.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cwctype>

namespace {

TEST(ForgetProgramArguments, LeavesTheProgramsNameAlone)
{
    const std::wstring before = ::GetCommandLineW();
    char program[] = "base_tests.exe";
    char secret[] = "--journal=postgresql://pc:s3cret@school/testmark";
    char *argv[] = {program, secret, nullptr};
    ForgetProgramArguments(2, argv);

    EXPECT_STREQ(argv[1], "");
    const std::wstring after = ::GetCommandLineW();
    EXPECT_EQ(after.size(), before.size());
    const std::size_t end = before[0] == L'"' ? before.find(L'"', 1) + 1 : before.find_first_of(L" \t");
    EXPECT_EQ(after.substr(0, end), before.substr(0, end));
    for (std::size_t i = end; i < after.size(); ++i)
        EXPECT_EQ(after[i], L' ') << "at " << i;
    EXPECT_TRUE(ProgramArguments(2, argv).isEmpty());
    const std::string ansi = ::GetCommandLineA();
    EXPECT_EQ(ansi.find("--"), std::string::npos) << ansi;
}

} // namespace
