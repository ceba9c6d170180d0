#include "viewer/core/ClassRoster.h"
#include "viewer/core/CsvExport.h"
#include "viewer/core/RosterFigures.h"

#include "JournalFixture.h"
#include "JournalProcess.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// A CSV file as a spreadsheet reads it: the byte-order mark dropped, records split at CR LF outside quotes,
// cells at ";" outside quotes, doubled quotes inside quotes one quote.
std::vector<QStringList> ReadSheet(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(bytes.mid(3));
    std::vector<QStringList> records(1);
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                cell += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(';')) {
            records.back() << cell;
            cell.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
            records.back() << cell;
            cell.clear();
            records.emplace_back();
            ++i;
        } else {
            cell += c;
        }
    }
    if (!cell.isEmpty() || !records.back().isEmpty())
        records.back() << cell;
    else
        records.pop_back();
    return records;
}

// The rows below the first record that is `title`, up to a blank record or the end.
std::vector<QStringList> TableUnder(const std::vector<QStringList> &records, const QString &title)
{
    auto at = std::find(records.begin(), records.end(), QStringList {title});
    std::vector<QStringList> rows;
    if (at == records.end())
        return rows;
    for (++at; at != records.end() && *at != QStringList {QString()}; ++at)
        rows.push_back(*at);
    return rows;
}

// A small class with a list, as a lesson leaves it: a typing slip in a name («Алена»), a surname alone in a
// class typed "7 а", a restart after a crash on the same PC, a retake two days later, one who broke off and
// never finished, one who never came, one who is on no list; and 7Б, which has no list.
class RosterReport : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        m_journal.CreateSchema();
        ClassRoster roster;
        roster.className = QStringLiteral("7А");
        roster.schoolYear = m_year;
        roster.students
            = {"Орлова Алёна", "Сидоров Иван", "Петрова Анна", "Кузнецов Олег", "Ким Юна", "Иванов Пётр"};
        QString error;
        QSqlDatabase db = m_journal.Database();
        ASSERT_TRUE(ClassRoster::Save(db, roster, &error)) << error.toStdString();
        const auto brokenOff = [this](const char *student, const char *at, const char *host) {
            m_journal.Add({.startedAt = at,
                .student = student,
                .className = "7А",
                .percent = std::nullopt,
                .mark = std::nullopt,
                .finished = 0,
                .host = host});
        };
        const auto wrote
            = [this](const char *student, const char *className, const char *at, int mark, const char *host) {
                  m_journal.Add({.startedAt = at,
                      .student = student,
                      .className = className,
                      .correctCount = mark - 1,
                      .percent = (mark - 1) * 25,
                      .mark = mark,
                      .host = host});
              };
        wrote("Орлова Алена", "7А", "2026-03-10T09:00:00Z", 4, "PC-01");
        brokenOff("Сидоров Иван", "2026-03-10T09:00:00Z", "PC-02");
        wrote("Сидоров Иван", "7А", "2026-03-10T09:04:00Z", 3, "PC-02");
        wrote("Петрова Анна", "7А", "2026-03-10T09:00:00Z", 2, "PC-03");
        wrote("Петрова Анна", "7А", "2026-03-12T09:00:00Z", 4, "PC-03");
        brokenOff("Кузнецов Олег", "2026-03-10T09:00:00Z", "PC-04");
        wrote("Иванов", "7 а", "2026-03-10T09:00:00Z", 5, "PC-05");
        wrote("Некто", "7А", "2026-03-10T09:00:00Z", 3, "PC-06");
        wrote("Белов Егор", "7Б", "2026-03-11T09:00:00Z", 4, "PC-07");
    }

    static JournalFilter OfTest()
    {
        JournalFilter filter;
        filter.testSha256 = QStringLiteral("aaaa");
        return filter;
    }

    int Run(const QStringList &arguments, QString *output, QString *errors)
    {
        return RunJournal(arguments, m_folder.path(), output, errors);
    }

    // The list of the school year the filter without dates takes: this one.
    const int m_year = RosterFigures::SchoolYearOf({});
    TestJournal m_journal {GetParam()};
    QTemporaryDir m_folder;
};

} // namespace

// The figures file of the CSV gets the list's table below the class's figures, whether the class is chosen
// (as typed another way) or the test alone; the list of attempts stays one table.
TEST_P(RosterReport, TheCsvFiguresFileSaysWhoOfTheListWrote)
{
    const std::vector<QStringList> expected = {{"Показатель", "Учеников", "Кто"}, {"По списку", "6", ""},
        {"Писали", "4", ""}, {"Не писали", "1", "Ким Юна"}, {"Не завершили", "1", "Кузнецов Олег"},
        {"Нет в списке", "1", "«Некто»"}};
    const QString title
        = QStringLiteral("Список класса 7А на %1 учебный год").arg(ClassRoster::SchoolYearText(m_year));
    for (const std::optional<QString> &className : {std::optional<QString>(), std::optional<QString>("7а")}) {
        SCOPED_TRACE(className.value_or(QStringLiteral("все классы")).toStdString());
        JournalFilter filter = OfTest();
        filter.className = className;
        const QString path = m_folder.filePath(QStringLiteral("журнал.csv"));
        QString error;
        ASSERT_TRUE(CsvExport::SaveAttempts(
            path, m_journal.Database(), filter, ClassFigures::Basis::First, TestNames {}, &error))
            << error.toStdString();
        const std::vector<QStringList> attempts = ReadSheet(path);
        EXPECT_EQ(attempts.size(), className ? 9U : 10U) << "the header and the attempts, nothing else";
        const std::vector<QStringList> figures = ReadSheet(CsvExport::FiguresPath(path));
        EXPECT_EQ(TableUnder(figures, title), expected);
        EXPECT_EQ(
            std::count_if(figures.begin(), figures.end(),
                [](const QStringList &r) { return r.value(0).startsWith(QStringLiteral("Список класса")); }),
            1)
            << "7Б has no list";
    }
}

// --report puts the list's count in the table, a column per class (7Б without a list), and who of it wrote
// and who did not, with the names, in a line under it.
TEST_P(RosterReport, TheReportTextCountsTheListAndNamesWhoDidNotWrite)
{
    QString output, errors;
    ASSERT_EQ(Run({"--report", "--journal", m_journal.UriText()}, &output, &errors), 0)
        << errors.toStdString();
    QStringList lines = output.split(QLatin1Char('\n'));
    const auto row = [&](const QString &label) {
        for (const QString &line : lines) {
            const QStringList cells = line.split(QRegularExpression(QStringLiteral("\\s{2,}")));
            if (cells.value(0) == label)
                return cells;
        }
        return QStringList();
    };
    EXPECT_EQ(row(QStringLiteral("Показатель")), (QStringList {"Показатель", "7А", "7Б", "Всего"}));
    EXPECT_EQ(row(QStringLiteral("По списку")), (QStringList {"По списку", "6", "—", "—"}));
    // «Писали» counts every student counted, «Некто» too; the list's own count is in the line under it.
    EXPECT_EQ(row(QStringLiteral("Писали")), (QStringList {"Писали", "5", "1", "6"}));
    EXPECT_TRUE(
        lines.contains(QStringLiteral("7А: писали 4 из 6 по списку; не писали 1: Ким Юна; не завершили 1: "
                                      "Кузнецов Олег; нет в списке 1: «Некто».")))
        << output.toStdString();

    // One class chosen: its column alone, and the whole is that class.
    ASSERT_EQ(Run({"--report", "--class", "7 А", "--journal", m_journal.UriText()}, &output, &errors), 0)
        << errors.toStdString();
    lines = output.split(QLatin1Char('\n'));
    EXPECT_EQ(row(QStringLiteral("По списку")), (QStringList {"По списку", "6"}));
    EXPECT_TRUE(
        lines.contains(QStringLiteral("7А: писали 4 из 6 по списку; не писали 1: Ким Юна; не завершили 1: "
                                      "Кузнецов Олег; нет в списке 1: «Некто».")));
}

INSTANTIATE_TEST_SUITE_P(
    Backends, RosterReport, testing::Values(Backend::Sqlite, Backend::Postgresql), BackendName);
