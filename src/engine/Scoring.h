#pragma once

#include "base/AnsiString.h"

#include <cstdint>

// What the results window shows, computed from the two counts of a finished test. Plain functions of
// their arguments: no state, no window, whole numbers only.

// Whole per cent of correct answers, truncated toward zero. Throws EDivByZero when the test file held
// no question line. A result beyond the 32-bit range (only from absurd counts) is clamped to it.
std::int32_t ComputePercent(std::int32_t CorrectCount, std::int32_t QuestionCount);

// School mark 2 to 5: 51 or less gives 2, 52 to 74 gives 3, 75 to 91 gives 4, 92 and above gives 5.
std::int32_t GradeForPercent(std::int32_t Percent);

// End angle of the pie in degrees (its start angle is 0): Percent * 360 / 100, truncated, clamped to
// the 32-bit range; 0 per cent gives 1 so that the pie shows a sliver rather than a whole disc.
std::int32_t PieEndAngle(std::int32_t Percent);

AnsiString StudentLine(const AnsiString &name);
AnsiString ClassLine(const AnsiString &cls);
AnsiString ScoreLine(std::int32_t Percent);
AnsiString GradeLine(std::int32_t Grade);
