// The same test file taken from the PC's folder and served by the school's server: the same presses give
// the same displays, byte for byte, and the same per cent, mark and pie. Locally the program's reader reads
// the file on the recorder and judges; served, the teacher's publishing reads it, the PC gets the questions
// through the journal's client and the server judges. On the real PostgreSQL set up with the shipped file.

#include "JournalBackend.h"
#include "TestFileOnDisk.h"
#include "base/Exception.h"
#include "base/TextModeFile.h"
#include "engine/Scoring.h"
#include "journal/JournalDatabase.h"
#include "journal/ServedClient.h"
#include "reader/QuestionRecorder.h"
#include "reader/TestReader.h"
#include "viewer/core/ServedLessons.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// What the test window shows: the caption and the options, as bytes.
struct Shown {
    std::string caption;
    std::vector<std::string> options;
    bool operator==(const Shown &) const = default;
};

void PrintTo(const Shown &shown, std::ostream *out)
{
    *out << '"' << testing::PrintToString(shown.caption) << "\" options "
         << testing::PrintToString(shown.options);
}

// What a whole attempt gave: the display before each press and after the last, and the results.
struct Attempt {
    std::vector<Shown> displays;
    int correct = 0;
    int questionLines = 0;
    std::optional<int> percent;
    std::optional<int> mark;
    std::optional<int> pie;
    bool operator==(const Attempt &) const = default;
};

void PrintTo(const Attempt &run, std::ostream *out)
{
    *out << run.correct << " of " << run.questionLines << " percent " << run.percent.value_or(-1) << " mark "
         << run.mark.value_or(-1) << " pie " << run.pie.value_or(-1) << " displays "
         << testing::PrintToString(run.displays);
}

// The option pressed at each display: a draw mapped onto the options on display, -1 for none.
int Choice(std::uint32_t draw, std::size_t options)
{
    return static_cast<int>(draw % (options + 1)) - 1;
}

// Presses after the end, where the display stays and nothing counts.
constexpr int FurtherPresses = 2;

Attempt Locally(const std::string &path, const std::vector<std::uint32_t> &draws)
{
    QuestionRecorder recorder;
    QuestionDisplay *const before = ReaderDisplay;
    ReaderDisplay = &recorder;
    auto file = std::make_unique<TextModeFile>();
    EXPECT_EQ(file->Open(path), 0);
    Attempt run;
    const auto show = [&] {
        Shown shown {recorder.Shown().caption.Bytes(), {}};
        for (const AnsiString &option : recorder.Shown().options)
            shown.options.push_back(option.Bytes());
        run.displays.push_back(shown);
    };
    bool more = StartTestWith(std::move(file));
    show();
    std::size_t press = 0;
    for (int after = 0; after < FurtherPresses; ++press) {
        recorder.Choose(Choice(draws[press % draws.size()], recorder.Shown().options.size()));
        JudgeAnswer();
        if (!more)
            ++after;
        more = LoadQuestion() && more;
        show();
    }
    run.correct = CorrectCount;
    run.questionLines = QuestionCount;
    try {
        run.percent = ComputePercent(CorrectCount, QuestionCount);
        run.mark = GradeForPercent(*run.percent);
        run.pie = PieEndAngle(*run.percent);
    } catch (const EDivByZero &) { }
    ReaderDisplay = before;
    return run;
}

Attempt Served(ServedClient &client, const std::vector<std::uint32_t> &draws)
{
    Attempt run;
    QString error;
    const std::optional<ServedReplay> replay
        = client.Fetch(QStringLiteral("Орлова"), QStringLiteral("9Б"), &error);
    EXPECT_TRUE(replay) << error.toStdString();
    if (!replay)
        return run;
    std::string caption; // as the recorder starts
    const auto show = [&](const ServedBlock &block) {
        if (block.caption)
            caption = *block.caption;
        run.displays.push_back({caption, block.options});
    };
    const ServedBlock &atEnd = replay->cutOff ? *replay->cutOff : replay->afterEnd;
    show(replay->blocks.empty() ? atEnd : replay->blocks.front());
    std::size_t press = 0;
    for (; press < replay->blocks.size(); ++press) {
        client.Answer(
            int(press) + 1, Choice(draws[press % draws.size()], run.displays.back().options.size()));
        show(press + 1 < replay->blocks.size() ? replay->blocks[press + 1] : atEnd);
    }
    for (int after = 0; after < FurtherPresses; ++after)
        show(replay->afterEnd);
    const std::optional<ServedVerdict> verdict = client.Verdict(30000, &error);
    EXPECT_TRUE(verdict) << error.toStdString();
    EXPECT_EQ(client.Problem(), QString());
    if (verdict) {
        run.correct = verdict->correct;
        run.questionLines = verdict->questionLines;
        run.percent = verdict->percent;
        run.mark = verdict->mark;
        run.pie = verdict->pieEndAngle;
    }
    return run;
}

struct FileCase {
    const char *name;
    std::string bytes;
};

void PrintTo(const FileCase &c, std::ostream *out)
{
    *out << c.name;
}

std::string Win1251(const char *utf8)
{
    return TestFileOnDisk::Win1251Bytes(utf8).toStdString();
}

// One journal set up with the shipped file for the whole table; each file is published and taken in a
// lesson for the whole school of its own.
class ServedDifferential : public testing::TestWithParam<FileCase> {
protected:
    static void SetUpTestSuite()
    {
        s_database = SharedPostgres::setUpDatabase(QStringLiteral(TESTMARK_SETUP_SQL));
    }
    void Check(const std::string &bytes, const char *name)
    {
        QTemporaryDir pc;
        Check(bytes, name, pc.path());
    }
    // pcFolder: where the PC's client keeps its answers' spool.
    void Check(const std::string &bytes, const char *name, const QString &pcFolder)
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Тест.txt"));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes.data(), qint64(bytes.size()));
        }
        QString error;
        const QString connection = QStringLiteral("served-teacher");
        {
            QSqlDatabase teacher = OpenJournalDatabase(
                SharedPostgres::server().uri(s_database, QStringLiteral("testmark_teacher")), connection,
                &error);
            ASSERT_TRUE(teacher.isOpen()) << error.toStdString();
            const std::optional<ServedLessons::Replay> replay
                = ServedLessons::Read(path.toStdString(), &error);
            ASSERT_TRUE(replay) << error.toStdString();
            const std::optional<ServedLessons::Published> published
                = ServedLessons::Publish(teacher, *replay, QString::fromLatin1(name), &error);
            ASSERT_TRUE(published) << error.toStdString();
            ServedLessons::Close(teacher, std::nullopt, &error);
            ASSERT_TRUE(ServedLessons::Open(teacher, QString::number(published->number), std::nullopt,
                std::nullopt, std::nullopt, &error))
                << error.toStdString();
        }
        QSqlDatabase::removeDatabase(connection);

        std::mt19937 random(static_cast<std::mt19937::result_type>(std::hash<std::string>()(bytes)));
        for (int attempt = 0; attempt < 3; ++attempt) {
            std::vector<std::uint32_t> draws(7);
            for (std::uint32_t &draw : draws)
                draw = random();
            const Attempt local = Locally(path.toStdString(), draws);
            ServedClient client(SharedPostgres::server().uri(s_database, QStringLiteral("testmark_pc")),
                QDir(pcFolder).filePath(QStringLiteral("served.sqlite")));
            EXPECT_EQ(Served(client, draws), local) << "attempt " << attempt;
        }
    }
    static inline QString s_database;
};

TEST_P(ServedDifferential, TheSamePressesGiveTheSameDisplaysAndResults)
{
    Check(GetParam().bytes, GetParam().name);
}

std::string Repeat(char c, std::size_t n)
{
    return std::string(n, c);
}

const FileCase trickyFiles[] = {
    {"TwoBlocks", "&A\n#1 x\n#5 y\n$\n&B\n#5 z\n$\n"},
    {"CutOffBlock", "&A\n#5 x\n$\n&B\n#1 y\n#5 z\n"},
    {"CutOffOptionsWithoutQuestionLine", "&A\n$\n#5 x\n"},
    {"TwoQuestionLinesInABlock", "&A\n&B\n#5 x\n#1 y\n$\n"},
    {"BlockWithoutQuestionLine", "#5 x\n#1 y\n$\n&A\n#5 z\n$\n"},
    {"BlockWithoutOptions", "&A\n$\n&B\n#5 x\n$\n"},
    {"LoneEndLines", "$\n$\n&A\n#5 x\n$\n$\n"},
    {"TwoCorrectOptions", "&A\n#5 x\n#5 y\n#1 z\n$\n"},
    {"NoCorrectOption", "&A\n#1 x\n#1 y\n$\n&B\n$\n"},
    {"NoQuestionLineAtAll", "#5 x\n$\n#1 y\n$\n"},
    {"CrOnlyLines", "&A\r#5 x\r$\r&B\r#1 y\r$\r"},
    {"CtrlZ", "&A\n#5 x\n$\n\x1a&B\n#5 y\n$\n"},
    {"ZeroBytes", std::string("&A\0B\n#5 x\0y\n#1 \0\n$\n", 19)},
    {"Line199", "&" + Repeat('q', 197) + "\n#5 x\n$\n"},
    {"Line250", "&" + Repeat('w', 200) + "#5 in the rest\n#1 " + Repeat('v', 249) + "\n$\n"},
    {"Mnemonics", Win1251("&Сколько &&будет &2+2?\n#1 &три\n#5 четыре&\n$\n")},
    {"EndWithoutLineBreak", "&A\n#5 x\n$"},
    {"EmptyFile", ""},
    {"OnlyAHeading", Win1251("Тест для 5 класса\n")},
};

INSTANTIATE_TEST_SUITE_P(Tricky, ServedDifferential, testing::ValuesIn(trickyFiles),
    [](const auto &info) { return std::string(info.param.name); });

// Files of random pieces of every kind, seeded by their number so that a failure repeats.
class ServedDifferentialRandom : public ServedDifferential { };

TEST_F(ServedDifferentialRandom, RandomFiles)
{
    const std::vector<std::string> pieces = {"&Q\n", "&R\r\n", "#1 a\n", "#5 b\n", "#5\n", "$\n", "\n", "x\n",
        "\r", "\x1a", std::string("#1 \0z\n", 6), Repeat('y', 230) + "\n", "& \n", "$"};
    for (int number = 0; number < 12; ++number) {
        std::mt19937 random(static_cast<std::mt19937::result_type>(number));
        std::string file;
        const int count = static_cast<int>(random() % 30);
        for (int i = 0; i < count; ++i)
            file += pieces[random() % pieces.size()];
        SCOPED_TRACE(testing::Message() << "file " << number << ": " << testing::PrintToString(file));
        Check(file, "random");
    }
}

// What the PC's client leaves on the PC after a served lesson: the spool of its answers alone (the attempt,
// the block's number, the option chosen), emptied once the server has them. No file of it holds a caption
// or an option of the test: not as the file's bytes, not as text, not in the hex the server sends them in.
class ServedPcFiles : public ServedDifferential { };

TEST_F(ServedPcFiles, HoldNoKeyAndNoneOfTheTest)
{
    const char *const texts[] = {"Какой город — столица Франции?", "Лондон на Темзе", "Париж на Сене",
        "Берлин на Шпрее", "Сколько дней в високосном году?", "триста шестьдесят пять",
        "триста шестьдесят шесть", "Вопрос, оборванный концом файла", "ответ, которого никто не выберет"};
    // Two asked blocks and one cut off by the end of the file; Check presses ">>>" after the end too.
    const std::string text = std::string("&") + texts[0] + "\n#1 " + texts[1] + "\n#5 " + texts[2] + "\n#1 "
        + texts[3] + "\n$\n&" + texts[4] + "\n#1 " + texts[5] + "\n#5 " + texts[6] + "\n$\n&" + texts[7]
        + "\n#5 " + texts[8] + "\n";
    QTemporaryDir pc;
    Check(Win1251(text.c_str()), "pc files", pc.path());

    const QStringList written = QDir(pc.path()).entryList(QDir::Files | QDir::Hidden);
    ASSERT_FALSE(written.isEmpty()) << "no spool written";
    for (const QString &name : written) {
        EXPECT_TRUE(name.startsWith(QStringLiteral("served.sqlite"))) << name.toStdString();
        QFile kept(QDir(pc.path()).filePath(name));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray content = kept.readAll();
        for (const char *text : texts) {
            const QByteArray bytes = TestFileOnDisk::Win1251Bytes(text);
            for (const QByteArray &form : {bytes, QByteArray(text), bytes.toHex(), bytes.toHex().toUpper()})
                EXPECT_FALSE(content.contains(form)) << name.toStdString() << " holds " << text;
        }
    }

    const QString connection = QStringLiteral("pc-spool");
    {
        QSqlDatabase spool = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        spool.setDatabaseName(QDir(pc.path()).filePath(QStringLiteral("served.sqlite")));
        ASSERT_TRUE(spool.open());
        EXPECT_EQ(spool.tables(), QStringList {QStringLiteral("served_answers")});
        const QSqlRecord record = spool.record(QStringLiteral("served_answers"));
        QStringList columns;
        for (int i = 0; i < record.count(); ++i)
            columns << record.fieldName(i);
        EXPECT_EQ(columns,
            QStringList({QStringLiteral("attempt"), QStringLiteral("number"), QStringLiteral("chosen")}));
        QSqlQuery left(QStringLiteral("SELECT count(*) FROM served_answers"), spool);
        ASSERT_TRUE(left.next());
        EXPECT_EQ(left.value(0).toInt(), 0) << "answers the server has stay on the PC";
    }
    QSqlDatabase::removeDatabase(connection);
}

} // namespace
