/*
 * Checks how a class list is read from text, kept in a journal, and matched against the names and
 * classes typed with attempts. Parsing, decoding and matching work on values in memory, with
 * Roster building the list that RosterFigures::Match compares. The journal tests send everything
 * through one database handle, and each step builds on the rows left by the steps before it. The
 * last two tests start from journals without the list tables and expect opposite results from
 * saving.
 */
#include "viewer/core/ClassRoster.h"
#include "viewer/core/RosterFigures.h"

#include "JournalFixture.h"

#include <string>

namespace {

// What a teacher pastes or imports, and the names the list gets.
struct NamesCase {
    // Becomes the last part of the test's name through the generator below, so it must be unique
    // in the list and made of ASCII letters and digits.
    const char *name;
    const char *text;
    // Compared as a whole list, so order and repeats count as well as the names.
    QStringList names;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside its type;
// without it a failure would show the struct as raw bytes.
void PrintTo(const NamesCase &c, std::ostream *out)
{
    *out << c.name;
}

class ClassRosterNames : public testing::TestWithParam<NamesCase> { };

TEST_P(ClassRosterNames, ReadsOneNameAPerson)
{
    EXPECT_EQ(ClassRoster::ReadNames(QString::fromUtf8(GetParam().text)), GetParam().names);
}

// When both lines hold a comma it separates columns: "Сидоров,Иван" gives just "Сидоров". In
// NameTwiceOnce the second line differs in case, in е for ё and in a doubled space, yet it is the
// same person, and the first spelling stays. Lines with a number alone or nothing at all give no
// name, so NumbersOnly expects an empty list.
INSTANTIATE_TEST_SUITE_P(Texts, ClassRosterNames,
    testing::Values(NamesCase {"OneALine", "Сидоров Иван\r\n  Петрова   Анна \n\nОрлов Олег\n",
                        {"Сидоров Иван", "Петрова Анна", "Орлов Олег"}},
        // A spreadsheet's table saved as CSV: numbers, names and birthdays; its heading row is no student.
        NamesCase {"SpreadsheetCsv", "№;ФИО;Дата рождения\n1;\"Сидоров Иван\";01.02.2013\n2;Петрова Анна;\n",
            {"Сидоров Иван", "Петрова Анна"}},
        NamesCase {"PastedColumns", "1\tСидоров Иван\n2\tПетрова Анна\n", {"Сидоров Иван", "Петрова Анна"}},
        NamesCase {"CommasInEveryLine", "Сидоров,Иван\nПетрова,Анна\n", {"Сидоров", "Петрова"}},
        // A comma in one line only is part of the name.
        NamesCase {"CommaInOneName", "Сидоров, Иван\nПетрова Анна\n", {"Сидоров, Иван", "Петрова Анна"}},
        NamesCase {"QuotedSeparator", "\"Сидоров; Иван\";7А\n", {"Сидоров; Иван"}},
        NamesCase {"NameTwiceOnce", "Алёна Орлова\nалена  орлова\n", {"Алёна Орлова"}},
        NamesCase {"NumbersOnly", "1\n2\n\n", {}}),
    [](const testing::TestParamInfo<NamesCase> &info) { return std::string(info.param.name); });

TEST(ClassRoster, AFileIsUtf8OrElseWindows1251)
{
    // The three leading bytes are the UTF-8 byte order mark, which must not end up in the first
    // name.
    EXPECT_EQ(
        ClassRoster::DecodeFile(QByteArray("\xEF\xBB\xBF\xD0\x90\xD0\xBD\xD1\x8F")), QStringLiteral("Аня"));
    // The byte C0 cannot occur in valid UTF-8, so this input has to take the Windows-1251 path.
    EXPECT_EQ(ClassRoster::DecodeFile(QByteArray("\xC0\xED\xFF")), QStringLiteral("Аня"));
}

TEST(ClassRoster, TheSchoolYearBeginsOnTheFirstOfSeptember)
{
    // A school year goes by the calendar year it begins in: 31 August 2026 is still 2025, the next
    // day is 2026, and May 2027 remains in 2026.
    EXPECT_EQ(ClassRoster::SchoolYearOf({2026, 8, 31}), 2025);
    EXPECT_EQ(ClassRoster::SchoolYearOf({2026, 9, 1}), 2026);
    EXPECT_EQ(ClassRoster::SchoolYearOf({2027, 5, 25}), 2026);
    EXPECT_EQ(ClassRoster::SchoolYearText(2026), QStringLiteral("2026/27"));
    // The second part is the next year's last two digits with the zero kept: 2099 + 1 = 2100 gives
    // "00".
    EXPECT_EQ(ClassRoster::SchoolYearText(2099), QStringLiteral("2099/00"));
}

// Fills in class 7А and year 2025; a test that needs another class or year overwrites the field
// afterwards.
ClassRoster Roster(QStringList students, std::vector<ClassRoster::HandMatch> matches = {})
{
    ClassRoster roster;
    roster.className = QStringLiteral("7А");
    roster.schoolYear = 2025;
    roster.students = std::move(students);
    roster.matches = std::move(matches);
    return roster;
}

using How = RosterFigures::How;

// One typed name and class against a list of three, and whom it is matched to (none: left unmatched).
struct MatchCase {
    const char *name;
    const char *student;
    const char *className;
    // Position in the roster built by the test, counted from 0.
    std::optional<int> listed;
    // Compared only when listed has a value; in the other rows it is a filler.
    How how;
    // False together with an empty listed means the typed name is dropped from both places, as in
    // OtherClass.
    bool unmatched; // shown to the teacher for a match by hand
};

void PrintTo(const MatchCase &c, std::ostream *out)
{
    *out << c.name;
}

class RosterMatching : public testing::TestWithParam<MatchCase> { };

TEST_P(RosterMatching, MatchesByTheRuleShown)
{
    // Two students share the surname Сидоров, which makes it ambiguous, while each first name and
    // the surname Петрова occur once and can identify a student alone.
    const ClassRoster roster = Roster(
        {"Орлова Алёна", "Сидоров Иван", "Сидоров Пётр", "Петрова Анна"}, {{"Ваня", "7а", "Сидоров Иван"}});
    const MatchCase &c = GetParam();
    const RosterFigures figures = RosterFigures::Match(
        roster, {{{QString::fromUtf8(c.student), QString::fromUtf8(c.className)}, true}});
    // Goes through every student, so a typed name that also lands on a second one fails the test
    // too.
    for (int i = 0; i < static_cast<int>(figures.listed.size()); ++i) {
        const auto &listed = figures.listed[static_cast<std::size_t>(i)];
        SCOPED_TRACE(listed.name.toStdString());
        if (c.listed == i) {
            // An ASSERT, because the next line reads the first element.
            ASSERT_EQ(listed.typed.size(), 1u);
            EXPECT_EQ(listed.typed[0].second, c.how);
            EXPECT_TRUE(listed.wrote);
        } else {
            EXPECT_TRUE(listed.typed.empty());
        }
    }
    EXPECT_EQ(figures.unmatched.size(), c.unmatched ? 1u : 0u);
}

// Key ignores case, ё against е and extra spaces, so "орлова  АЛЕНА" in "7 а" finds index 0. Words
// accepts the same words in another order, and Part accepts one word that fits a single student.
// With the class "Класс" a whole name still matches but a part does not.
INSTANTIATE_TEST_SUITE_P(Names, RosterMatching,
    testing::Values(MatchCase {"SameKey", "орлова  АЛЕНА", "7 а", 0, How::Key, false},
        MatchCase {"Transposed", "Иван Сидоров", "7А", 1, How::Words, false},
        MatchCase {"SurnameAlone", "Петрова", "7А", 3, How::Part, false},
        MatchCase {"FirstNameAlone", "Алёна", "7А", 0, How::Part, false},
        // Two Сидоровы: a surname alone is for the teacher to match.
        MatchCase {"AmbiguousSurname", "Сидоров", "7А", std::nullopt, How::Part, true},
        MatchCase {"ByHand", "Ваня", "7а", 1, How::Hand, false},
        MatchCase {"Stranger", "Кузнецов Олег", "7А", std::nullopt, How::Key, true},
        MatchCase {"UntouchedClassWholeName", "Анна Петрова", "Класс", 3, How::Words, false},
        MatchCase {"NoClassWholeName", "Петрова Анна", "", 3, How::Key, false},
        // Filed under no class, a surname alone may be another class's student: not matched, not offered.
        MatchCase {"UntouchedClassSurname", "Петрова", "Класс", std::nullopt, How::Part, false},
        MatchCase {"OtherClass", "Петрова Анна", "7Б", std::nullopt, How::Key, false}),
    [](const testing::TestParamInfo<MatchCase> &info) { return std::string(info.param.name); });

TEST(RosterFigures, SaysWhoWroteWhoDidNotAndWhoDidNotFinish)
{
    const ClassRoster roster = Roster({"Орлова Алёна", "Сидоров Иван", "Петрова Анна", "Кузнецов Олег"});
    // Counts are of students, not attempts: Сидоров's two unfinished attempts make one. Кузнецов
    // has an unfinished attempt under his full name and a finished one under his surname, and the
    // finished one wins. With Орлова that gives 2 who wrote, 1 unfinished and 1 absent, together
    // the 4 listed; Некто is outside that sum.
    const RosterFigures figures = RosterFigures::Match(roster,
        {{{"Орлова Алена", "7А"}, true}, {{"Сидоров Иван", "7А"}, false}, {{"Сидоров Иван", "7А"}, false},
            {{"Кузнецов Олег", "7А"}, false}, {{"Кузнецов", "7А"}, true}, {{"Некто", "7А"}, true}});
    EXPECT_EQ(figures.Wrote(), 2);
    EXPECT_EQ(figures.NotFinished(), 1);
    EXPECT_EQ(figures.NotWritten(), 1);
    EXPECT_EQ(figures.Lines(),
        (QStringList {"По списку 7А на 2025/26 учебный год: 4.", "Писали: 2.", "Не писали: 1: Петрова Анна.",
            "Не завершили: 1: Сидоров Иван.", "Нет в списке: «Некто» — сопоставьте вручную."}));
}

// The lists and matches in a journal of either kind: the newest list of a class and year counts, a match
// undone is gone, and the figures read the attempts of the journal.
class ClassRosterJournal : public testing::TestWithParam<Backend> { };

TEST_P(ClassRosterJournal, KeepsTheNewestListAndTheMatches)
{
    TestJournal journal(GetParam());
    journal.CreateSchema();
    QSqlDatabase db = journal.Database();
    QString error;
    ASSERT_TRUE(ClassRoster::Save(db, Roster({"Сидоров Иван"}), &error)) << error.toStdString();
    // The same class and year again: this list must replace the first, not add to it.
    ASSERT_TRUE(ClassRoster::Save(db, Roster({"Сидоров Иван", "Петрова Анна"}), &error))
        << error.toStdString();
    // Stored last but for another year, so it must not displace the 2025 list loaded below.
    ClassRoster other = Roster({"Кузнецов Олег"});
    other.schoolYear = 2026;
    ASSERT_TRUE(ClassRoster::Save(db, other, &error)) << error.toStdString();
    ASSERT_TRUE(ClassRoster::SaveMatch(db, QStringLiteral("7а"), 2025, {"Ваня", "", "Сидоров Иван"}, &error))
        << error.toStdString();
    ASSERT_TRUE(
        ClassRoster::SaveMatch(db, QStringLiteral("7А"), 2025, {"Аня", "Класс", "Петрова Анна"}, &error))
        << error.toStdString();
    // An empty student takes back the match stored just above for the same typed name and class.
    // The class is spelled 7а, 7А, 7 А and 7-а in this test, and all four must mean one class.
    ASSERT_TRUE(ClassRoster::SaveMatch(db, QStringLiteral("7 А"), 2025, {"Аня", "Класс", ""}, &error))
        << error.toStdString();

    const auto loaded = ClassRoster::Load(db, QStringLiteral("7-а"), 2025, &error);
    ASSERT_TRUE(loaded) << error.toStdString();
    EXPECT_EQ(loaded->className, QStringLiteral("7А"));
    EXPECT_EQ(loaded->students, (QStringList {"Сидоров Иван", "Петрова Анна"}));
    EXPECT_EQ(loaded->matches, (std::vector<ClassRoster::HandMatch> {{"Ваня", "", "Сидоров Иван"}}));
    // Having no list for a class is no error: the result holds a value, with no students in it.
    const auto none = ClassRoster::Load(db, QStringLiteral("7Б"), 2025, &error);
    ASSERT_TRUE(none) << error.toStdString();
    EXPECT_TRUE(none->students.isEmpty());

    journal.Add({.startedAt = "2026-03-10T09:00:00Z", .student = "Ваня", .className = "", .mark = 4});
    journal.Add({.startedAt = "2026-03-10T09:01:00Z",
        .student = "Петрова Анна",
        .className = "Класс",
        .mark = std::nullopt,
        .finished = 0});
    journal.Add(
        {.startedAt = "2026-03-10T09:02:00Z", .student = "Петрова Анна", .className = "7Б", .mark = 5});
    JournalFilter filter;
    filter.testSha256 = QStringLiteral("aaaa");
    // Although the filter names 7А, attempts filed under no class or under "Класс" must still
    // reach the matching. Ваня counts as Сидоров through the match by hand, and Петрова's
    // unfinished attempt is found by her whole name.
    filter.className = QStringLiteral("7А");
    const auto figures = RosterFigures::Load(db, filter, *loaded, &error);
    ASSERT_TRUE(figures) << error.toStdString();
    EXPECT_EQ(figures->Wrote(), 1);
    EXPECT_EQ(figures->NotFinished(), 1); // the 5 was another class's Петрова
    EXPECT_EQ(figures->NotWritten(), 0);
}

TEST_P(ClassRosterJournal, RefusesWhatIsNoList)
{
    TestJournal journal(GetParam());
    journal.CreateSchema();
    QSqlDatabase db = journal.Database();
    QString error;
    // One roster is changed step by step, so each later refusal has a single cause.
    ClassRoster roster = Roster({});
    EXPECT_FALSE(ClassRoster::Save(db, roster, &error));
    EXPECT_EQ(error, QStringLiteral("В списке нет ни одного имени."));
    // One character over the limit.
    roster.students = {QString(ClassRoster::LongestName + 1, QChar(u'я'))};
    EXPECT_FALSE(ClassRoster::Save(db, roster, &error));
    roster.students = {QStringLiteral("Сидоров Иван")};
    // Spaces and hyphens do not count in a class name, so nothing is left of this one.
    roster.className = QStringLiteral(" - ");
    EXPECT_FALSE(ClassRoster::Save(db, roster, &error));
    EXPECT_EQ(error, QStringLiteral("Укажите класс списка."));
}

INSTANTIATE_TEST_SUITE_P(
    Backends, ClassRosterJournal, testing::Values(Backend::Sqlite, Backend::Postgresql), BackendName);

TEST(ClassRoster, AJournalWithoutListsSaysSo)
{
    TestJournal journal;
    // With attempts but no list tables, both loading and saving must fail with the same opening
    // words.
    journal.Exec("CREATE TABLE attempts (id TEXT)");
    QSqlDatabase db = journal.Database();
    QString error;
    EXPECT_FALSE(ClassRoster::Load(db, QStringLiteral("7А"), 2025, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("В этом журнале нет списков классов")))
        << error.toStdString();
    EXPECT_FALSE(ClassRoster::Save(db, Roster({"Сидоров Иван"}), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("В этом журнале нет списков классов")))
        << error.toStdString();
}

// A file of this version written before it had lists, as the PC program left it.
TEST(ClassRoster, AnSqliteJournalOfThisVersionGetsItsListsWhenOneIsStored)
{
    TestJournal journal;
    journal.CreateSchema();
    journal.Exec("DROP TABLE rosters");
    journal.Exec("DROP TABLE roster_matches");
    QSqlDatabase db = journal.Database();
    QString error;
    // The match is stored before any list, so SaveMatch has to create the missing tables itself,
    // and the Save after it must keep the match.
    ASSERT_TRUE(
        ClassRoster::SaveMatch(db, QStringLiteral("7А"), 2025, {"Ваня", "7А", "Сидоров Иван"}, &error))
        << error.toStdString();
    ASSERT_TRUE(ClassRoster::Save(db, Roster({"Сидоров Иван"}), &error)) << error.toStdString();
    const auto loaded = ClassRoster::Load(db, QStringLiteral("7А"), 2025, &error);
    ASSERT_TRUE(loaded) << error.toStdString();
    EXPECT_EQ(loaded->students, QStringList {"Сидоров Иван"});
    EXPECT_EQ(loaded->matches.size(), 1u);
}

} // namespace
