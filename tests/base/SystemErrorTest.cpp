#include "base/SystemError.h"
#include "base/Win1251.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <langinfo.h>
#include <string>

namespace {

struct ReasonCase {
    const char *name;
    int error;
    const char *reason; // the Russian words the reason begins with
    bool systemText; // the system's own text follows in parentheses
};

void PrintTo(const ReasonCase &c, std::ostream *out)
{
    *out << c.name;
}

class OpenReasons : public testing::TestWithParam<ReasonCase> { };

// Every reason is Russian; an uncommon one carries the system's own words after it, so nothing is lost.
TEST_P(OpenReasons, AreRussianWithTheSystemTextForUncommonCauses)
{
    const ReasonCase &c = GetParam();
    const QString reason = Win1251::ToDisplay(OpenFailureReason(c.error));
    const QString words = QString::fromUtf8(c.reason);
    EXPECT_TRUE(reason.startsWith(words)) << reason.toStdString();
    if (c.systemText)
        EXPECT_EQ(reason, words + QStringLiteral(" (") + SystemErrorText(c.error) + QStringLiteral(")"));
    else
        EXPECT_EQ(reason, words);
}

const ReasonCase reasonCases[] = {
    {"Missing", ENOENT, "такого файла нет", false},
    {"NoRight", EACCES, "нет права на чтение", false},
    {"Folder", EISDIR, "это папка, а не файл", false},
    {"NotARegularFile", EINVAL, "это не обычный файл", false},
    {"LoopOfLinks", ELOOP, "ссылки на пути ведут по кругу", true},
    {"NameTooLong", ENAMETOOLONG, "слишком длинное имя файла или пути", true},
    {"TooManyFilesInTheProgram", EMFILE, "программа открыла слишком много файлов", true},
    {"TooManyFilesInTheSystem", ENFILE, "в системе открыто слишком много файлов", true},
    {"InputOutputError", EIO, "ошибка ввода-вывода при чтении с диска", true},
    {"AnyOther", EDOM, "система не дала открыть файл", true},
};

INSTANTIATE_TEST_SUITE_P(Causes, OpenReasons, testing::ValuesIn(reasonCases),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SystemError, DecodesWithTheNamedCodeSet)
{
    EXPECT_EQ(DecodeInCodeset("\xCF\xF0\xE8\xE2\xE5\xF2", "CP1251"), QString::fromUtf8("Привет"));
    EXPECT_EQ(DecodeInCodeset("\xF0\xD2\xC9\xD7\xC5\xD4", "KOI8-R"), QString::fromUtf8("Привет"));
    EXPECT_EQ(DecodeInCodeset("\xD0\x9F\xD1\x80\xD0\xB8", "UTF-8"), QString::fromUtf8("При"));
    EXPECT_EQ(DecodeInCodeset("plain", "ANSI_X3.4-1968"), QStringLiteral("plain"));
    EXPECT_EQ(DecodeInCodeset("\xD0\x9F", "no-such-code-set"), QString::fromUtf8("П"));
}

// Russian locales in three code sets, generated into a temporary folder (the system needs none of them
// installed). The system's text of one error must read the same in each.
class RussianLocales : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new QTemporaryDir;
        for (const char *charmap : {"UTF-8", "CP1251", "KOI8-R"}) {
            const int status = QProcess::execute(QStringLiteral("localedef"),
                {QStringLiteral("-i"), QStringLiteral("ru_RU"), QStringLiteral("-f"),
                    QString::fromLatin1(charmap),
                    s_folder->filePath(QStringLiteral("ru_RU.") + QString::fromLatin1(charmap))});
            s_generated = s_generated && status == 0;
        }
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }

    void SetUp() override
    {
        if (!s_generated)
            GTEST_SKIP() << "localedef could not generate the Russian locales (package locales)";
        m_previous = std::setlocale(LC_ALL, nullptr);
        const char *language = std::getenv("LANGUAGE");
        m_language = language ? language : "";
        m_hadLanguage = language != nullptr;
        ::unsetenv("LANGUAGE"); // it would choose the messages' language over the locale
        ::setenv("LOCPATH", s_folder->path().toLocal8Bit().constData(), 1);
    }
    void TearDown() override
    {
        std::setlocale(LC_ALL, m_previous.c_str());
        ::unsetenv("LOCPATH");
        if (m_hadLanguage)
            ::setenv("LANGUAGE", m_language.c_str(), 1);
    }

    // The text under the locale, and its code set as the C library names it.
    static QString TextUnder(const char *locale, std::string &codeset)
    {
        if (!std::setlocale(LC_ALL, locale))
            return {};
        codeset = ::nl_langinfo(CODESET);
        return SystemErrorText(ELOOP);
    }

    static inline QTemporaryDir *s_folder = nullptr;
    static inline bool s_generated = true;
    std::string m_previous;
    std::string m_language;
    bool m_hadLanguage = false;
};

TEST_F(RussianLocales, TheSystemTextReadsTheSameInEveryCodeSet)
{
    std::string codeset;
    const QString utf8 = TextUnder("ru_RU.UTF-8", codeset);
    ASSERT_EQ(codeset, "UTF-8");
    if (!utf8.contains(QChar(0x0441))) // "с": the C library's Russian messages (package libc-l10n)
        GTEST_SKIP() << "no Russian messages of the C library: " << utf8.toStdString();
    EXPECT_EQ(TextUnder("ru_RU.CP1251", codeset), utf8);
    EXPECT_EQ(codeset, "CP1251");
    EXPECT_EQ(TextUnder("ru_RU.KOI8-R", codeset), utf8);
    EXPECT_EQ(codeset, "KOI8-R");
    // And the whole reason, as the program words it, in the Windows-1251 locale.
    ASSERT_NE(std::setlocale(LC_ALL, "ru_RU.CP1251"), nullptr);
    EXPECT_EQ(Win1251::ToDisplay(OpenFailureReason(ELOOP)),
        QString::fromUtf8("ссылки на пути ведут по кругу (") + utf8 + QStringLiteral(")"));
}

} // namespace
