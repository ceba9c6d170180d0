// The checker's cases whose figures come from the fonts of a Linux system (DejaVu Sans stands in for
// MS Sans Serif there, package fonts-dejavu-core).
#include "CheckerRules.h"

namespace {

const CheckCase fontCases[] = {
    // Measured with the test window's own font and widgets, at its maximised size on both screens.
    {"TooWideForTheWindow", "&" + std::string(120, 'W') + "\n#5 " + std::string(90, 'a') + "\n#1 b\n$\n",
        {W::TooWide},
        {"  строка 1: «WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW…» — из 120 знаков видно 54 на экране "
         "1024×768, 67 "
         "на экране 1280×1024",
            "  строка 2: «aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa…» — из 90 знаков видно 84 на экране "
            "1024×768, все "
            "на экране 1280×1024"}},
};

INSTANTIATE_TEST_SUITE_P(LinuxFonts, CheckerRules, testing::ValuesIn(fontCases),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
