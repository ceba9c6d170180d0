// The checker's rows of POSIX alone: a name's bytes other than the UTF-8 ones.
#include "CheckerCommand.h"

namespace {

const CommandCase posixCommandCases[] = {
    // Unpacked from a Windows archive, the name keeps its Windows-1251 bytes.
    {"NoArgumentFindsTheWindowsName", {}, TestFileNames[1], 0, "Вопрос 1 — строка 1: «Q»", nullptr},
};

INSTANTIATE_TEST_SUITE_P(PosixArguments, CheckerCommand, testing::ValuesIn(posixCommandCases),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
