#include "journal/JournalRows.h"
#include "viewer/core/AttemptsModel.h"
#include "viewer/core/FilterChoices.h"
#include "viewer/core/JournalExtras.h"
#include "viewer/core/Rulings.h"

#include "JournalFixture.h"

namespace {

// The filters a teacher sets one after another: each answered by the journal's kept counts where it can.
std::vector<JournalFilter> Filters()
{
    std::vector<JournalFilter> filters(7);
    filters[1].className = QStringLiteral("6б");
    filters[2].testSha256 = QStringLiteral("bbbb");
    filters[3].className = QStringLiteral("6А");
    filters[3].testSha256 = QStringLiteral("aaaa");
    filters[4].nameSearch = QStringLiteral("иван");
    filters[5].from = QDate(2026, 3, 11); // by dates: counted in the attempts themselves
    filters[6].className = QString(1500, QChar(0x0411)); // longer than the counts keep
    return filters;
}

// What the viewer shows of the journal apart from the rows: the filter's choices with their counts, the
// list's count through each filter and the count a poll finds.
struct Seen {
    QStringList classes;
    QStringList tests;
    QStringList testsOfClass;
    std::vector<qint64> totals;
    qint64 polled = -1;

    bool operator==(const Seen &) const = default;
};

void PrintTo(const Seen &seen, std::ostream *os)
{
    *os << seen.classes.join(QLatin1Char(' ')).toStdString() << " | " << seen.tests.join(' ').toStdString()
        << " | " << seen.testsOfClass.join(' ').toStdString() << " |";
    for (const qint64 total : seen.totals)
        *os << ' ' << total;
    *os << " | polled " << seen.polled;
}

QStringList TestsText(const std::vector<FilterChoices::Test> &tests)
{
    QStringList texts;
    for (const FilterChoices::Test &test : tests)
        texts << QStringLiteral("%1:%2").arg(test.sha256).arg(test.attempts);
    return texts;
}

// Attempts of two classes at two tests, with names typed in several ways, on either kind of journal; the
// counts the journal keeps are compared with the same figures read from the attempts alone, as each way
// rows arrive or change goes by.
class KeptCounts : public testing::TestWithParam<Backend> {
protected:
    KeptCounts()
        : m_journal(GetParam())
    {
        m_journal.CreateSchema();
        m_polling.SetDatabase(m_journal.Database());
    }

    void Add(const char *id, const char *startedAt, const QString &student, const QString &className,
        const char *test = "aaaa")
    {
        m_journal.Add(
            {.id = id, .startedAt = startedAt, .student = student, .className = className, .test = test});
    }

    Seen Read() { return Read(m_polling); }

    Seen Read(AttemptsModel &polling)
    {
        QSqlDatabase db = m_journal.Database();
        Seen seen;
        seen.classes = FilterChoices::Classes(db);
        seen.tests = TestsText(FilterChoices::Tests(db));
        seen.testsOfClass = TestsText(FilterChoices::Tests(db, QStringLiteral("6 б")));
        for (const JournalFilter &filter : Filters()) {
            AttemptsModel model;
            model.SetDatabase(db);
            EXPECT_TRUE(model.SetFilter(filter)) << model.Error().toStdString();
            seen.totals.push_back(model.Total().value_or(-1));
        }
        // A window open since the first attempts, polling.
        if (polling.Total() ? polling.Reload() : polling.Refresh())
            seen.polled = polling.Total().value_or(-1);
        return seen;
    }

    // The same read from the attempts alone, the kept counts put out of the viewer's sight meanwhile.
    Seen ReadFromAttempts()
    {
        m_journal.Exec("ALTER TABLE attempt_counts RENAME TO counts_aside");
        EXPECT_FALSE(JournalExtras::KeepsCounts(m_journal.Database()));
        AttemptsModel opened;
        opened.SetDatabase(m_journal.Database());
        Seen seen = Read(opened);
        m_journal.Exec("ALTER TABLE counts_aside RENAME TO attempt_counts");
        return seen;
    }

    void ExpectAgree(const char *step)
    {
        SCOPED_TRACE(step);
        ASSERT_TRUE(JournalExtras::KeepsCounts(m_journal.Database()));
        const Seen kept = Read();
        EXPECT_EQ(kept, ReadFromAttempts());
    }

    TestJournal m_journal;
    AttemptsModel m_polling;
};

TEST_P(KeptCounts, StayRightAsAttemptsAndRulingsArrive)
{
    const QString longName(1500, QChar(0x0418));
    const QString longClass(1500, QChar(0x0411));
    Add("k1", "2026-03-10T09:00:00Z", QStringLiteral("Сидоров Иван"), QStringLiteral("6Б"));
    Add("k1b", "2026-03-10T09:10:00Z", QStringLiteral("Сидоров Иван"), QStringLiteral("6Б"));
    Add("k2", "2026-03-10T09:20:00Z", QStringLiteral("сидоров  иван"), QStringLiteral("6б"));
    Add("k3", "2026-03-10T09:40:00Z", QStringLiteral("Пётр Орлов"), QStringLiteral("6 Б"), "bbbb");
    Add("k4", "2026-03-11T10:00:00Z", QStringLiteral("Иван Пётров"), QStringLiteral("6А"));
    Add("k5", "2026-03-11T10:05:00Z", longName, QStringLiteral("6Б"), "bbbb");
    Add("k6", "2026-03-11T10:06:00Z", QStringLiteral("Анна Белова"), longClass);
    ExpectAgree("the first attempts");

    const Seen first = Read();
    EXPECT_EQ(first.classes, (QStringList {"6А", "6Б"})) << "the long class is offered by no list";
    EXPECT_EQ(first.totals, (std::vector<qint64> {7, 5, 2, 1, 4, 3, 1}));

    // During the lesson: new attempts, a poll, a ruling and its taking back.
    Add("k7", "2026-03-12T08:00:00Z", QStringLiteral("Сидоров Иван"), QStringLiteral("6Б"), "bbbb");
    Add("k8", "2026-03-12T08:01:00Z", QStringLiteral("Новикова Ольга"), QStringLiteral("7В"));
    ExpectAgree("two attempts more");
    QString error;
    QSqlDatabase db = m_journal.Database();
    ASSERT_TRUE(Rulings::Record(db, QStringLiteral("k2"), true, QStringLiteral("списывал"), &error))
        << error.toStdString();
    ExpectAgree("an attempt set aside");
    EXPECT_EQ(Read().totals.front(), 9) << "an attempt set aside is still in the list";
    ASSERT_TRUE(Rulings::Record(db, QStringLiteral("k2"), false, QStringLiteral("ошибка"), &error))
        << error.toStdString();
    ExpectAgree("an attempt counted again");

    // Rows that go or change, as the journal's own writer or an administrator does it.
    ASSERT_TRUE(JournalRows::Remove(db, QStringLiteral("k3"), &error)) << error.toStdString();
    ExpectAgree("the one attempt of a student at a test removed");
    ASSERT_TRUE(JournalRows::Remove(db, QStringLiteral("k1b"), &error)) << error.toStdString();
    ExpectAgree("one of two attempts removed");
    m_journal.Exec("UPDATE attempts SET student = 'Сидоров Иван', \"class\" = '6А' WHERE id = 'k4'");
    ExpectAgree("a name and class corrected");
    m_journal.Exec("UPDATE attempts SET test_sha256 = 'cccc' WHERE \"class\" = '6Б'");
    ExpectAgree("several attempts moved to another test");
}

// A journal made before the counts were kept gets them, of every attempt already there, the next time the
// program opens it.
TEST_P(KeptCounts, AJournalWithoutThemIsCountedWhenOpened)
{
    Add("o1", "2026-03-10T09:00:00Z", QStringLiteral("Сидоров Иван"), QStringLiteral("6Б"));
    Add("o2", "2026-03-10T09:20:00Z", QStringLiteral("Пётр Орлов"), QStringLiteral("6А"), "bbbb");
    ExpectAgree("before");
    if (GetParam() == Backend::Sqlite) {
        for (const char *sql : {"DROP TRIGGER attempts_counted", "DROP TRIGGER attempts_uncounted",
                 "DROP TRIGGER attempts_recounted", "DROP TABLE attempt_counts"})
            m_journal.Exec(sql);
    } else {
        m_journal.Exec("DROP TABLE attempt_counts");
        m_journal.Exec("DROP FUNCTION count_attempts() CASCADE");
    }
    ASSERT_FALSE(JournalExtras::KeepsCounts(m_journal.Database()));
    Add("o3", "2026-03-10T09:40:00Z", QStringLiteral("Анна Белова"), QStringLiteral("6Б"));

    if (GetParam() == Backend::Sqlite) {
        m_journal.CreateSchema();
    } else {
        QString error;
        ASSERT_TRUE(SharedPostgres::server().psqlFile(
            QStringLiteral(TESTMARK_SETUP_SQL), &error, m_journal.DatabaseName()))
            << error.toStdString();
    }
    ExpectAgree("the journal opened again");
    Add("o4", "2026-03-10T10:00:00Z", QStringLiteral("Анна Белова"), QStringLiteral("6Б"), "bbbb");
    ExpectAgree("an attempt after");
    EXPECT_EQ(Read().totals.front(), 4);
    EXPECT_EQ(Read().tests, (QStringList {"bbbb:2", "aaaa:2"}));
}

INSTANTIATE_TEST_SUITE_P(
    Journals, KeptCounts, testing::Values(Backend::Sqlite, Backend::Postgresql), BackendName);

} // namespace
