#pragma once

#include "AppFixture.h"

#include <QDir>
#include <functional>
#include <ostream>

// A test file the reader cannot open, made in the current folder, and the words of the reason given.
struct UnopenableCase {
    const char *name;
    std::function<void()> make;
    const char *reason;
};

inline void PrintTo(const UnopenableCase &c, std::ostream *out)
{
    *out << c.name;
}

class UnopenableTestFile : public AppTest, public testing::WithParamInterface<UnopenableCase> {
protected:
    // The reader never opens anything but a regular file, and says why in Russian, naming the folder as the
    // system writes it. Nothing of the question on display before stays to be chosen, and no count changes.
    void ExpectAClearMessageAndNothingToChoose()
    {
        Form2->RadioGroup1->Caption = "Before"_ansi;
        Form2->RadioGroup1->Items->Add("kept"_ansi);
        GetParam().make();
        try {
            StartTest();
            FAIL() << "no exception";
        } catch (const Exception &e) {
            const QString message = Win1251::ToDisplay(e.Message);
            EXPECT_TRUE(message.contains(QString::fromUtf8("«Тест.txt»"))) << message.toStdString();
            EXPECT_TRUE(message.contains(QDir::toNativeSeparators(m_folder.Path()))) << message.toStdString();
            EXPECT_TRUE(message.contains(QString::fromUtf8(GetParam().reason))) << message.toStdString();
        }
        EXPECT_EQ(TestFile, nullptr);
        EXPECT_FALSE(LoadQuestion());
        JudgeAnswer();
        EXPECT_EQ(CorrectCount, 0);
        EXPECT_EQ(Form2->RadioGroup1->Caption(), AnsiString());
        EXPECT_EQ(Form2->RadioGroup1->Items->Count(), 0);
    }
};
