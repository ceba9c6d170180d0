#include "journal/Journal.h"
#include "JournalBackend.h"
#include "JournalReader.h"
#include "base/Win1251.h"
#include "engine/Scoring.h"
#include "journal/AttemptRecorder.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QThread>

#include <mutex>

namespace {

const AttemptRecorder::Identity Pc {QStringLiteral("pc-07"), QStringLiteral("ученик"), QStringLiteral("1.0")};
const QByteArray TestBytes = "&Question one\r\n#5yes\r\n#no\r\n$\r\n&Question two\r\n#a\r\n#5b\r\n$\r\n";

AttemptRecorder::Outcome Outcome(const QString &student, const QString &cls, int questions, int correct)
{
    AttemptRecorder::Outcome outcome {student, cls, questions, correct, std::nullopt, std::nullopt};
    if (questions != 0) {
        outcome.percent = ComputePercent(correct, questions);
        outcome.mark = GradeForPercent(*outcome.percent);
    }
    return outcome;
}

// What a row must hold, the PC's own values included; the id and times are checked apart.
JournalAttempt Expected(const AttemptRecorder::Outcome &outcome, bool finished, QList<JournalAnswer> answers,
    const QByteArray &testBytes = TestBytes)
{
    JournalAttempt a;
    a.student = outcome.student;
    a.className = outcome.className;
    a.questionCount = outcome.questionCount;
    a.correctCount = outcome.correctCount;
    a.percent = outcome.percent;
    a.mark = outcome.mark;
    a.finished = finished;
    a.testSha256
        = QString::fromLatin1(QCryptographicHash::hash(testBytes, QCryptographicHash::Sha256).toHex());
    a.testQuestions = static_cast<int>(testBytes.count('&'));
    a.host = Pc.host;
    a.osUser = Pc.osUser;
    a.programVersion = Pc.programVersion;
    a.answers = std::move(answers);
    return a;
}

void ExpectRow(JournalAttempt actual, JournalAttempt expected)
{
    EXPECT_FALSE(QUuid::fromString(actual.id).isNull()) << actual.id.toStdString();
    const QDateTime started = QDateTime::fromString(actual.startedAt, Qt::ISODateWithMs);
    const QDateTime finished = QDateTime::fromString(actual.finishedAt, Qt::ISODateWithMs);
    EXPECT_TRUE(started.isValid() && started.timeSpec() == Qt::UTC) << actual.startedAt.toStdString();
    EXPECT_TRUE(finished.isValid() && finished.timeSpec() == Qt::UTC) << actual.finishedAt.toStdString();
    EXPECT_LE(started, finished);
    expected.id = actual.id;
    expected.startedAt = actual.startedAt;
    expected.finishedAt = actual.finishedAt;
    EXPECT_EQ(actual, expected);
}

// Collects the journal's messages to the user, from whatever thread they come.
class Messages {
public:
    explicit Messages(Journal &journal)
    {
        QObject::connect(
            &journal, &Journal::problem, &journal,
            [this](const QString &text) {
                const std::lock_guard lock(m_mutex);
                m_texts << text;
            },
            Qt::DirectConnection);
    }
    QStringList texts()
    {
        const std::lock_guard lock(m_mutex);
        return m_texts;
    }

private:
    std::mutex m_mutex;
    QStringList m_texts;
};

class JournalTest : public testing::TestWithParam<Backend> {
protected:
    void TearDown() override
    {
        // A case that stopped the shared server leaves it running for the next.
        if (GetParam() == Backend::Postgresql && !SharedPostgres::server().isRunning()) {
            QString error;
            EXPECT_TRUE(SharedPostgres::server().start(&error)) << error.toStdString();
        }
    }

    std::unique_ptr<Journal> journal()
    {
        auto journal = std::make_unique<Journal>(m_target.uri(), spoolPath());
        journal->Start();
        return journal;
    }
    QString spoolPath() const { return m_spoolDir.path() + QStringLiteral("/spool.sqlite"); }
    // The test file as the reader's OpenAgain gives it: a stream of its own.
    OwnedStream testFile(const QByteArray &bytes = TestBytes)
    {
        const QString path = m_spoolDir.path() + QStringLiteral("/test-%1.txt").arg(++m_files);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        return OwnedStream(std::fopen(QFile::encodeName(path).constData(), "rb"));
    }
    QList<JournalAttempt> rows()
    {
        JournalReader reader(m_target.uri());
        EXPECT_TRUE(reader.isOpen()) << reader.error().toStdString();
        return reader.all();
    }
    // Attempts still waiting in the spool of a PostgreSQL journal.
    int spooled()
    {
        JournalUri spool;
        spool.path = spoolPath();
        JournalReader reader(spool);
        return reader.count(QStringLiteral("attempts"));
    }

    BackendFixture m_target {GetParam()};
    QTemporaryDir m_spoolDir;
    int m_files = 0;
};

TEST_P(JournalTest, AFinishedAttemptLandsExactlyOnce)
{
    auto j = journal();
    AttemptRecorder recorder(*j, Pc);
    recorder.Started(QStringLiteral("Иванов"), QStringLiteral("7"), testFile());
    recorder.Answered(0, 0, true, 1, 1);
    recorder.Answered(-1, 1, false, 2, 1);
    const auto outcome = Outcome(QStringLiteral("Иванов Иван"), QStringLiteral("7А"), 2, 1);
    recorder.Ended(outcome);
    // Presses after the end change nothing.
    recorder.Answered(1, -1, false, 2, 2);
    recorder.Ended(Outcome(QStringLiteral("Иванов Иван"), QStringLiteral("7А"), 2, 2));
    recorder.BrokenOff(outcome);
    ASSERT_TRUE(j->WaitUntilIdle(30000));

    const QList<JournalAttempt> all = rows();
    ASSERT_EQ(all.size(), 1);
    ExpectRow(all.at(0), Expected(outcome, true, {{1, 0, 0, true}, {2, -1, 1, false}}));
    if (GetParam() == Backend::Postgresql) {
        EXPECT_EQ(spooled(), 0) << "a delivered attempt leaves the spool";
    }
}

TEST_P(JournalTest, ABrokenOffAttemptKeepsWhatWasAnswered)
{
    auto j = journal();
    AttemptRecorder recorder(*j, Pc);
    recorder.Started(QStringLiteral("Петрова"), QStringLiteral("9Б"), testFile());
    recorder.Answered(1, 0, false, 2, 0);
    const auto sofar = Outcome(QStringLiteral("Петрова"), QStringLiteral("9Б"), 2, 0);
    recorder.BrokenOff(sofar);
    j.reset(); // the program ends: the spool is written before the journal stops
    auto again = journal();
    ASSERT_TRUE(again->WaitUntilIdle(30000));

    const QList<JournalAttempt> all = rows();
    ASSERT_EQ(all.size(), 1);
    ExpectRow(all.at(0), Expected(sofar, false, {{1, 1, 0, false}}));
}

TEST_P(JournalTest, StartingAgainBreaksOffARunningAttemptAsItsLastAnswerLeftIt)
{
    auto j = journal();
    AttemptRecorder recorder(*j, Pc);
    recorder.Started(QStringLiteral("Сидоров"), QStringLiteral("5В"), testFile());
    // Broken off by the next start, the attempt stays as its last answer left it: no outcome was worked
    // out for it, so no per cent and no mark, but for the school's server, which works them out itself.
    auto first = Outcome(QStringLiteral("Сидоров"), QStringLiteral("5В"), 1, 1);
    if (GetParam() != Backend::Postgresql) {
        first.percent.reset();
        first.mark.reset();
    }
    recorder.Answered(0, 0, true, 1, 1);
    // The second test has no question line, as a finished attempt without questions must (the server checks
    // a finished attempt's questions against its test's).
    const QByteArray noQuestion = "#a\r\n#5b\r\n$\r\n";
    recorder.Started(QStringLiteral("Сидоров"), QStringLiteral("5В"), testFile(noQuestion));
    const auto second = Outcome(QStringLiteral("Сидоров"), QStringLiteral("5В"), 0, 0);
    recorder.Ended(second);
    ASSERT_TRUE(j->WaitUntilIdle(30000));

    QList<JournalAttempt> all = rows();
    ASSERT_EQ(all.size(), 2);
    std::sort(all.begin(), all.end(), [](const auto &a, const auto &b) { return a.finished < b.finished; });
    ExpectRow(all.at(0), Expected(first, false, {{1, 0, 0, true}}));
    // No question: no percentage and no mark.
    ExpectRow(all.at(1), Expected(second, true, {}, noQuestion));
    EXPECT_NE(all.at(0).id, all.at(1).id);
}

INSTANTIATE_TEST_SUITE_P(
    Backends, JournalTest, testing::Values(Backend::Sqlite, Backend::Postgresql), BackendName);

// Names typed by students: whatever they hold is stored exactly and is never SQL.
struct HostileName {
    const char *name;
    QString text;
};

QString EveryWindows1251Character()
{
    std::string bytes;
    for (int b = 0x20; b <= 0xFF; ++b)
        bytes += static_cast<char>(b);
    // Through the project's own codec: Qt's needs ICU, which a Qt for Windows may lack.
    return Win1251::ToDisplay(AnsiString(bytes));
}

const HostileName HostileNames[] = {
    {"Quotes", QStringLiteral("O'Brien \"Bob\" `x` \\'")},
    {"SqlInjection", QStringLiteral("'); DROP TABLE attempts; --")},
    {"SqlInjectionInDoubleQuotes", QStringLiteral("\"); DELETE FROM answers; --")},
    {"LineBreaks", QStringLiteral("Иванов\nИван\r\n7А\rконец\t")},
    {"OneMegabyte", QString(1024 * 1024, QChar(0x042F))},
    {"EveryWindows1251Character", EveryWindows1251Character()},
    {"Empty", QString()},
};

class JournalHostileNameTest : public testing::TestWithParam<std::tuple<Backend, HostileName>> { };

TEST_P(JournalHostileNameTest, StoredExactly)
{
    const auto &[backend, name] = GetParam();
    BackendFixture target(backend);
    QTemporaryDir spoolDir;
    {
        Journal j(target.uri(), spoolDir.path() + QStringLiteral("/spool.sqlite"));
        j.Start();
        AttemptRecorder recorder(j, Pc);
        for (int i = 0; i < 2; ++i) {
            recorder.Started(name.text, name.text, nullptr);
            recorder.Answered(0, 0, true, 1, 1);
            recorder.Ended(Outcome(name.text, name.text, 1, 1));
        }
        ASSERT_TRUE(j.WaitUntilIdle(60000));
    }
    JournalReader reader(target.uri());
    const QList<JournalAttempt> all = reader.all();
    // The school's server takes names as long as the program's edit box holds (32767 characters); a
    // longer one can only be forged, and stays on the PC.
    if (backend == Backend::Postgresql && name.text.size() > 32767) {
        EXPECT_TRUE(all.isEmpty());
        JournalUri spool;
        spool.path = spoolDir.path() + QStringLiteral("/spool.sqlite");
        EXPECT_EQ(JournalReader(spool).count(QStringLiteral("attempts")), 2);
        return;
    }
    ASSERT_EQ(all.size(), 2) << "both attempts, and the table is still there";
    for (const JournalAttempt &a : all) {
        EXPECT_EQ(a.student.size(), name.text.size());
        EXPECT_TRUE(a.student == name.text);
        EXPECT_TRUE(a.className == name.text);
        EXPECT_EQ(a.answers.size(), 1);
    }
    EXPECT_EQ(reader.count(QStringLiteral("answers")), 2);
}

INSTANTIATE_TEST_SUITE_P(Names, JournalHostileNameTest,
    testing::Combine(testing::Values(Backend::Sqlite, Backend::Postgresql), testing::ValuesIn(HostileNames)),
    [](const testing::TestParamInfo<std::tuple<Backend, HostileName>> &info) {
        return std::string(std::get<0>(info.param) == Backend::Sqlite ? "Sqlite" : "Postgresql") + "_"
            + std::get<1>(info.param).name;
    });

// The spool is damaged or cannot be written: one message for the whole run, and the test goes on.
struct BadSpool {
    const char *name;
    Backend backend;
    bool notAFolder; // the spool's folder is a file, so nothing can be created there
};

void PrintTo(const BadSpool &c, std::ostream *os)
{
    *os << c.name;
}

class JournalBadSpoolTest : public testing::TestWithParam<BadSpool> { };

TEST_P(JournalBadSpoolTest, OneRussianMessageAndTheAttemptsStillGoToTheServer)
{
    const BadSpool &c = GetParam();
    BackendFixture target(c.backend);
    QTemporaryDir dir;
    QString spool = dir.path() + QStringLiteral("/spool.sqlite");
    if (c.notAFolder) {
        QFile blocker(dir.path() + QStringLiteral("/blocker"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        spool = blocker.fileName() + QStringLiteral("/spool.sqlite");
    } else {
        QFile garbage(spool);
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(8192, '\x5a'));
    }
    JournalUri uri = target.uri();
    if (c.backend == Backend::Sqlite)
        uri.path = spool; // a sqlite: journal is its own spool
    {
        Journal j(uri, spool);
        Messages messages(j);
        j.Start();
        AttemptRecorder recorder(j, Pc);
        for (int i = 0; i < 3; ++i) {
            recorder.Started(QStringLiteral("Ученик %1").arg(i), QStringLiteral("8А"), nullptr);
            recorder.Ended(Outcome(QStringLiteral("Ученик %1").arg(i), QStringLiteral("8А"), 0, 0));
            ASSERT_TRUE(j.WaitUntilIdle(30000));
        }
        ASSERT_EQ(messages.texts().size(), 1) << messages.texts().join(QLatin1Char('|')).toStdString();
        const QString text = messages.texts().at(0);
        EXPECT_TRUE(text.startsWith(QStringLiteral("Журнал результатов не удаётся записать")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("тестирование продолжается")));
    }
    if (c.backend == Backend::Postgresql) {
        // Kept in memory while the program runs, the attempts reached the server all the same.
        JournalReader reader(target.uri());
        EXPECT_EQ(reader.all().size(), 3);
    }
}

const BadSpool BadSpools[] = {
    {"CorruptSqliteJournal", Backend::Sqlite, false},
    {"SqliteJournalInAFolderThatIsAFile", Backend::Sqlite, true},
    {"SpoolOfAPostgresqlJournalInAFolderThatIsAFile", Backend::Postgresql, true},
};

INSTANTIATE_TEST_SUITE_P(Spools, JournalBadSpoolTest, testing::ValuesIn(BadSpools),
    [](const testing::TestParamInfo<BadSpool> &info) { return std::string(info.param.name); });

} // namespace
