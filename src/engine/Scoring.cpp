#include "Scoring.h"

#include "base/Exception.h"
#include "base/Win1251.h"

#include <algorithm>
#include <limits>

// Products of two 32-bit values are formed in 64 bits, where they cannot overflow; the quotient is then
// brought back into the 32-bit range.
static std::int32_t ClampToInt32(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int32_t ComputePercent(std::int32_t CorrectCount, std::int32_t QuestionCount)
{
    if (QuestionCount == 0)
        throw EDivByZero("В файле теста нет ни одного вопроса"_ansi);
    // Multiplied before dividing, so the share is cut down to a whole per cent, never rounded up.
    return ClampToInt32(std::int64_t {CorrectCount} * 100 / QuestionCount);
}

std::int32_t GradeForPercent(std::int32_t Percent)
{
    if (Percent >= 92)
        return 5; // more correct answers than questions still earns the top mark
    if (Percent >= 75)
        return 4;
    if (Percent >= 52)
        return 3;
    return 2;
}

std::int32_t PieEndAngle(std::int32_t Percent)
{
    if (Percent == 0)
        return 1; // an end angle of 0 would draw the whole disc
    return ClampToInt32(std::int64_t {Percent} * 360 / 100);
}

AnsiString StudentLine(const AnsiString &name)
{
    return "Ученик "_ansi + name;
}

AnsiString ClassLine(const AnsiString &cls)
{
    return cls + " класс"_ansi;
}

AnsiString ScoreLine(std::int32_t Percent)
{
    return "Правильных ответов- "_ansi + IntToStr(Percent) + "%"_ansi;
}

AnsiString GradeLine(std::int32_t Grade)
{
    return "Оценка "_ansi + IntToStr(Grade);
}
