/*
 * Runs Checker::Check on small test files and compares the report it returns with what those bytes
 * must produce. In the table-driven part a row's bytes are written to a file first, since Check
 * gets only a name, and then the report's warnings, exit code and lines are compared with the row.
 * The tests after it build longer files in loops to reach the limits on how much a report lists.
 * The line, byte and option numbers in the expected texts follow from the input, so a change to
 * the one needs a change to the other.
 */
#include "CheckerRules.h"

using namespace std::string_literals;

namespace {

// With "&" in front this makes a line of 199 bytes, the longest that stays in one piece. It has to
// be defined above checkCases, which copies it while being initialised: such objects in one source
// file are set up in the order of their definitions.
const std::string q198(198, 'q');

// A block of `count` options whose last one is the correct one.
std::string ManyOptions(int count)
{
    std::string file = "&Q\n";
    // Starts at 1 because the correct option is the last of the `count`. For 4097 that gives 4096
    // lines of "#1 o" and then "#5 last", which with the question line and "$" makes the 4099
    // lines the report names.
    for (int i = 1; i < count; ++i)
        file += "#1 o\n";
    return file + "#5 last\n$\n";
}

const CheckCase checkCases[] = {
    {"CleanFile", "Тест по географии\r\n\r\n&Столица России?\r\n#1 Казань\r\n#5 Москва\r\n$\r\n", {},
        {"Вопрос 1 — строка 3: «Столица России?»", "    1) Казань — строка 4",
            "    2) Москва — строка 5, верный", "    конец вопроса — строка 6",
            "Вопросов ученику будет задано: 1. В счёт результата идёт вопросов: 1.", "Предупреждений нет."}},
    {"NoFinalLineBreakIsClean", "&Q\n#5 a\n$", {}, {"Предупреждений нет."}},
    {"CtrlZWithNothingAfterIsClean", "&Q\r\n#5 a\r\n$\r\n\x1A", {}, {"Предупреждений нет."}},
    {"DoubledAmpersandIsClean", "&Rock && roll\n#5 a\n$\n", {}, {"Вопрос 1 — строка 1: «Rock & roll»"}},
    // One piece, so no long line; but far wider than the window.
    {"Line199BytesIsOnePiece", "&" + q198 + "\n#5 a\n$\n", {W::TooWide}, {"    1) a — строка 2, верный"}},
    {"NoCorrectOption", "&Q\n#1 a\n#2 b\n$\n", {W::NoCorrectOption}, {"  вопрос 1, строки 1–4"}},
    {"NoOptions", "&Q\n$\n", {W::NoOptions}, {"  вопрос 1, строки 1–2"}},
    // The test window shows 4,096 options and the correct one past them.
    {"OptionsUpToTheWindowsLimitAreClean", ManyOptions(4096), {}, {"Предупреждений нет."}},
    {"MoreOptionsThanTheWindowShows", ManyOptions(4097), {W::TooManyOptions}, {"  вопрос 1, строки 1–4099"}},
    {"SeveralCorrect", "&Q\n#5 a\n#1 b\n#5 c\n$\n", {W::SeveralCorrect},
        {"    3) c — строка 4, верный", "  вопрос 1: строки 2, 4, верный — из строки 4"}},
    {"CorrectMarkInText", "&Q\n#1 Дом #5\n#1 b\n$\n", {W::CorrectMarkInText},
        {"    1) Дом #5 — строка 2, верный", "  строка 2: «#1 Дом #5»"}},
    {"BlockWithoutQuestionLine", "&Q\n#5 a\n$\n#1 b\n#5 c\n$\n", {W::NoQuestionLine},
        {"Вопрос 2 — без своей строки с «&», под прежним текстом «Q»", "  вопрос 2, строки 4–6"}},
    {"SeveralQuestionLines", "&One\n&Two\n#5 a\n$\n", {W::SeveralQuestionLines},
        {"Вопрос 1 — строка 2: «Two»",
            "Вопросов ученику будет задано: 1. В счёт результата идёт вопросов: 2.",
            "  вопрос 1: строки 1, 2, в счёт идёт 2 раза"}},
    {"EndLineAlone", "&Q\n#5 a\n$\n\n$\n", {W::EndLineAlone},
        {"Вопрос 2 — только строка «$»: прежний текст «Q» без вариантов", "  строка 5 (вопрос 2)"}},
    {"EndLineAtTheStart", "$\n&Q\n#5 a\n$\n", {W::EndLineAlone},
        {"Вопрос 1 — только строка «$»: прежний текст «RadioGroup1» без вариантов"}},
    {"LastBlockCutOffByTheEnd", "&Q\n#5 a\n$\n&R\n#1 b\n#5 c\n", {W::CutOffByEnd},
        {"Не задаётся — строки 4–6: «R»", "    2) c — строка 6",
            "Вопросов ученику будет задано: 1. В счёт результата идёт вопросов: 2.",
            "  строки 4–6: «R», в счёт идёт вопросов: 1"}},
    {"BlockCutOffByCtrlZ", "&Q\n#5 a\x1A\n$\n", {W::CutOffByCtrlZ, W::CtrlZ},
        {"Не задаётся — строки 1–2: «Q»", "  строка 2, байт 8 файла: после него не читается ещё 3 байт"}},
    {"TextAfterCtrlZ", "&Q\n#5 a\n$\n\x1A&R\n#5 b\n$\n", {W::CtrlZ},
        {"Вопросов ученику будет задано: 1. В счёт результата идёт вопросов: 1."}},
    {"StrayLineInsideAQuestion", "Заголовок\n&Q\n#5 a\nb\n$\nпосле\n", {W::StrayLine},
        {"  строка 4 (вопрос 1): «b»"}},
    {"LongLine", "&Q\n#5 " + std::string(196, 'a') + "#1 b\n$\n", {W::LongLine, W::TooWide},
        {"    1) " + std::string(196, 'a') + " — строка 2, верный", "    2) b — строка 2",
            "  строка 2: 203 байт, частей: 2"}},
    {"ZeroByte", "&Q\0 hidden\n#5 a\n$\n"s, {W::ZeroByte}, {"Вопрос 1 — строка 1: «Q»", "  строка 1"}},
    // How much of it shows depends on the system's fonts: CheckerRules_posix.cpp.
    {"TooWideForTheWindow", "&" + std::string(120, 'W') + "\n#5 " + std::string(90, 'a') + "\n#1 b\n$\n",
        {W::TooWide}, {}},
    {"LoneCr", "&Q\r#5 a\r\n$\r\n", {W::NoOptions, W::LoneCr},
        {"Вопрос 1 — строка 1: «Q#5 a»", "  строка 1"}},
    {"CrBeforeCrLfIsClean", "&Q\r\r\n#5 a\r\n$\r\n", {}, {"Предупреждений нет."}},
    {"NoSeparator", "&Q\n#5Париж\n# Рим\n$\n", {W::NoSeparator},
        {"    1) ариж — строка 2, верный", "  строка 2: «#5Париж» показывается как «ариж»",
            "  строка 3: «# Рим» показывается как «им»"}},
    {"TextBeforeMarkers", "1. &Q\na) #5 a\nконец $\n", {W::TextBeforeMarker},
        {"  строка 1: «1. » перед «&»", "  строка 2: «a) » перед «#»", "  строка 3: «конец » перед «$»"}},
    {"SingleAmpersandInTheQuestion", "&Rock & roll\n#5 a\n$\n", {W::Mnemonic},
        {"Вопрос 1 — строка 1: «Rock  roll»", "  строка 1: «Rock & roll» показывается как «Rock  roll»"}},
    {"EmptyOption", "&Q\n#5 a\n#1\n$\n", {W::EmptyOption}, {"    2)  — строка 3", "  строка 3"}},
    {"EmptyFile", "", {W::NoQuestion},
        {"Вопросов ученику будет задано: 0. В счёт результата идёт вопросов: 0."}},
    // The advice on another encoding names the system's own tools: AdviceCases_posix.cpp, _windows.cpp.
    {"Utf8", "&Вопрос\n#5 да\n$\n", {W::Utf8}, {"Вопрос 1 — строка 1: «Р’РѕРїСЂРѕСЃ»"}, true},
    {"Utf8WithByteOrderMark", "\xEF\xBB\xBF&Вопрос\n#5 да\n$\n", {W::Utf8, W::TextBeforeMarker},
        {"  с меткой порядка байтов в начале"}, true},
    {"ByteOrderMarkOnWindows1251Text", "\xEF\xBB\xBF\xC2\xEE\xEF\xF0\xEE\xF1\n&Q\n#5 a\n$\n",
        {W::ByteOrderMark}, {}, true},
    // The encoding first; the zero bytes, Ctrl-Z ("К" is 1A 04) and CR bytes it causes are not listed on top.
    {"Utf16", "\xFF\xFE&\0Q\0\r\0\n\0$\0\r\0\n\0"s, {W::Utf16, W::CutOffByEnd, W::TextBeforeMarker}, {},
        true},
    {"Utf16WithCtrlZ", "\xFF\xFE&\0\x1A\x04\r\0\n\0#\0\x35\0 \0\x30\x04\r\0\n\0$\0\r\0\n\0"s,
        {W::Utf16, W::TextBeforeMarker}, {}, true},
    {"Utf16WithoutMark", "&\0\x1F\x04\x3E\x04?\0\r\0\n\0#\0\x35\0 \0\x30\x04\r\0\n\0$\0\r\0\n\0"s,
        {W::Utf16, W::CutOffByEnd}, {}, true},
};

} // namespace

TEST_P(CheckerRules, ReportWhatTheFileDoes)
{
    // Raw rows go to disk byte for byte, with an explicit length so that zero bytes in them
    // survive; the others pass through Bytes first.
    const CheckCase &c = GetParam();
    WriteTestFile(
        c.raw ? QByteArray(c.file.data(), static_cast<qsizetype>(c.file.size())) : Bytes(c.file), "test.txt");
    const CheckReport report = Checker::Check("test.txt");
    const std::string text = report.lines.join(QLatin1Char('\n')).toStdString();
    // The whole list is compared, so an extra warning, a missing one or a different order fails
    // the row.
    EXPECT_EQ(report.warnings, c.warnings) << text;
    // A row carries no exit code of its own: no expected warnings means Clean, anything else means
    // Warnings. Unreadable is covered by the missing-file test below.
    EXPECT_EQ(report.exitCode, c.warnings.empty() ? Checker::Clean : Checker::Warnings);
    // Each expected line must equal a whole report line, and the search for it starts just after
    // the previous match. That enforces the order while letting other lines stand between, and two
    // equal expected lines would need two matches. After a miss `from` stays where it was, so the
    // remaining lines are still looked for and reported.
    qsizetype from = 0;
    for (const std::string &line : c.lines) {
        const qsizetype at = report.lines.indexOf(QString::fromStdString(line), from);
        EXPECT_GE(at, 0) << "missing or out of order: " << line << "\n" << text;
        if (at >= 0)
            from = at + 1;
    }
    EXPECT_EQ(ReaderObserver, nullptr) << "the reader is left as the program uses it";
}

// The row's name becomes part of the test's name, so it must be unique in this table and hold only
// ASCII letters, digits or underscores. The prefix keeps TooWideForTheWindow apart from the row of
// the same name under LinuxFonts.
INSTANTIATE_TEST_SUITE_P(Files, CheckerRules, testing::ValuesIn(checkCases),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AppTest, CheckerCannotReadAMissingFile)
{
    const CheckReport report = Checker::Check("missing.txt");
    EXPECT_EQ(report.exitCode, Checker::Unreadable);
    // An assertion that stops the test, because the next check indexes the list and an empty one
    // has no element 0.
    ASSERT_EQ(report.lines.size(), 1);
    EXPECT_EQ(report.lines[0],
        QString::fromUtf8("testmark-check: Не удалось открыть файл теста «missing.txt»: такого файла нет"));
}

// Many places of one kind are listed up to ten, then counted.
TEST_F(AppTest, CheckerCountsPlacesBeyondTen)
{
    std::string file = "&Q\n";
    for (int i = 0; i < 12; ++i)
        file += "#1x\n";
    file += "#5 a\n$\n";
    WriteTestFile(Bytes(file), "test.txt");
    const CheckReport report = Checker::Check("test.txt");
    EXPECT_TRUE(report.lines.contains(QString::fromUtf8("  строка 11: «#1x» показывается как «»")));
    EXPECT_FALSE(report.lines.contains(QString::fromUtf8("  строка 12: «#1x» показывается как «»")));
    EXPECT_TRUE(report.lines.contains(QString::fromUtf8("  …и ещё мест: 2")));
}

// A block with more options than a report can list: the first ones, then how many more and which is correct.
TEST_F(AppTest, CheckerListsTheFirstOptionsOfAHugeBlock)
{
    std::string file = "&Q\n";
    for (int i = 0; i < 30; ++i)
        file += "#1 x\n";
    file += "#5 y\n$\n";
    WriteTestFile(Bytes(file), "test.txt");
    const CheckReport report = Checker::Check("test.txt");
    EXPECT_TRUE(report.lines.contains(QString::fromUtf8("    20) x — строка 21")));
    EXPECT_FALSE(report.lines.contains(QString::fromUtf8("    21) x — строка 22")));
    EXPECT_TRUE(
        report.lines.contains(QString::fromUtf8("    …и ещё вариантов: 11; верный — 31-й, строка 32")));
}

// Questions beyond the ones listed are counted, and their warnings still found.
TEST_F(AppTest, CheckerListsTheFirstQuestionsAndCountsTheRest)
{
    // Two clean questions more than the limit, then one without a correct option: 503 in all with
    // the limit at 500. The loop follows the constant but the expected texts hold the numbers
    // themselves, so changing ListedQuestions means changing them too.
    std::string file;
    for (qint64 i = 0; i < Checker::ListedQuestions + 2; ++i)
        file += "&Q\n#5 a\n$\n";
    file += "&Last\n#1 a\n$\n";
    WriteTestFile(Bytes(file), "test.txt");
    const CheckReport report = Checker::Check("test.txt");
    EXPECT_TRUE(report.lines.contains(QString::fromUtf8("…и ещё вопросов: 3 (здесь показаны первые 500)")));
    EXPECT_FALSE(report.lines.contains(QString::fromUtf8("Вопрос 501 — строка 1501: «Q»")));
    // The only faulty block is the last, past the listed ones, so this warning shows that checking
    // goes on after listing stops.
    EXPECT_EQ(report.warnings, std::vector<W> {W::NoCorrectOption});
    EXPECT_TRUE(report.lines.contains(QString::fromUtf8("  вопрос 503, строки 1507–1509")));
}
