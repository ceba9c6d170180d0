// The stored layouts name Windows' "MS Sans Serif", which only Windows has: each system's windows must ask
// for a family that system has, at the stored pixel height.
#include "AppFixture.h"
#include "StandInFamilies.h"

#include <ostream>

namespace {

struct LayoutFont {
    const char *form;
    const char *control; // empty: the window itself
    int pixelSize;
};

void PrintTo(const LayoutFont &font, std::ostream *out)
{
    *out << font.form << (*font.control ? "." : "") << font.control;
}

class LayoutFonts : public AppTest, public testing::WithParamInterface<LayoutFont> { };

TEST_P(LayoutFonts, AskForThisSystemsSansFamily)
{
    const LayoutFont &expected = GetParam();
    TForm *forms[] = {Form1, Form2, Form3};
    QWidget *widget = nullptr;
    for (TForm *form : forms) {
        if (form->objectName() == QLatin1String(expected.form))
            widget = *expected.control ? form->findChild<QWidget *>(QLatin1String(expected.control)) : form;
    }
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->font().families(), StandInFamilies());
    EXPECT_EQ(widget->font().pixelSize(), expected.pixelSize);
}

// Every font the three layouts store, and controls that inherit their window's.
const LayoutFont layoutFonts[] = {
    {"Form1", "", 11},
    {"Form1", "Edit1", 11},
    {"Form1", "Button2", 11},
    {"Form2", "", 11},
    {"Form2", "Button1", 11},
    {"Form2", "RadioGroup1", 19},
    {"Form3", "", 11},
    {"Form3", "Label1", 16},
    {"Form3", "Label2", 16},
    {"Form3", "Label3", 16},
    {"Form3", "Label4", 16},
};

INSTANTIATE_TEST_SUITE_P(StoredLayouts, LayoutFonts, testing::ValuesIn(layoutFonts),
    [](const auto &info) { return std::string(info.param.form) + info.param.control; });

} // namespace
