// Lessons served by the school's server with many PCs at once: PCS threads, each a class PC with a client of
// its own (its own spool and connections, as on its own PC), take one lesson's test of 10 questions on one
// local PostgreSQL server that the benchmark starts, set up with the administrator's file and reached with
// the class PCs' role. Per PC it times the fetch ("ОК" to the first question) and the verdict after the last
// press (the last answers handed over included), and prints their median and 99th percentile, in three cases:
//   - at the same instant: the PCs' programs have started (their clients made ready, as the program does
//     minutes before a lesson), then every PC presses "ОК" in the same microsecond and gives all its answers
//     right after the first question, which no school does, but which is the server's worst moment;
//   - a lesson: the programs started, the PCs press "ОК" at random moments over SpreadMs (all the rooms of a
//     school starting at one bell, the students typing their names) and ">>>" ThinkMs apart (a quick
//     student);
//   - connecting at the same instant: as the first, but every PC connects at its "ОК" (every PC switched on
//   at
//     the bell, its program started by the student at once).
// Beside them, pgbench calls the same server functions directly: with as many clients (up to 100) a fetch,
// 10 answers and the finish per transaction, the server's own limit and from it the server's cost of one
// handed-over answer; with as many clients as PCs a fetch on open connections, the server's limit for the
// first question of PCs that are ready; and a fetch on a connection of its own each time, the server's limit
// for the first question of a PC that has just connected (the median PC at the same instant waits for half
// of the fetches, half of that latency at best).
//
// Usage: served_lesson_bench [RUNS [PCS...]]   (default 3 runs, 30 and 1000 PCs)

#include "PostgresServer.h"
#include "journal/ServedClient.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int Questions = 10;
// A lesson's pace: "ОК" over SpreadMs, ">>>" every ThinkMs.
constexpr int SpreadMs = 10000;
constexpr int ThinkMs = 500;

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// A test of 10 blocks of four options, the second one correct, published and open for the whole school.
QString LessonSql()
{
    QJsonArray blocks;
    for (int q = 0; q < Questions; ++q) {
        QJsonArray options;
        for (int o = 0; o < 4; ++o)
            options.append(QString::fromLatin1(QByteArray("option ").append(char('a' + o)).toHex()));
        blocks.append(QJsonObject {
            {"caption", QString::fromLatin1(QByteArray("question ").append(char('a' + q)).toHex())},
            {"options", options}, {"questionLines", 1}, {"correct", 1}});
    }
    return QStringLiteral("SELECT publish_test('\\x00', 'bench', %1, '%2', NULL, "
                          "'{\"options\": [], \"questionLines\": 0, \"correct\": -1}'); "
                          "SELECT open_lesson('1', NULL, NULL, NULL)")
        .arg(Questions)
        .arg(QString::fromUtf8(QJsonDocument(blocks).toJson(QJsonDocument::Compact)));
}

struct Figures {
    double fetchMs = 0;
    double verdictMs = 0;
    bool ok = false;
};

// When a PC presses "ОК" after the start, how long its student takes over each question, and whether its
// program started before (its client made ready) or at "ОК".
struct Pace {
    std::chrono::milliseconds ok {0};
    std::chrono::milliseconds think {0};
    bool ready = true;
};

// How long the programs have run before the start, for the clients' spools to be opened too once connected.
constexpr auto Started = std::chrono::seconds(2);

Figures Pc(const JournalUri &uri, const QString &spool, int pc, Pace pace, std::atomic<int> &ready,
    std::atomic<bool> &go, const Clock::time_point &start)
{
    ServedClient client(uri, spool);
    if (pace.ready) {
        client.Prepare();
        // The spool is made once the connection is open (or has failed).
        while (!QFileInfo::exists(spool))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ++ready;
    while (!go)
        std::this_thread::yield();
    std::this_thread::sleep_until(start + pace.ok);
    Figures figures;
    QString error;
    const auto asked = Clock::now();
    const std::optional<ServedReplay> replay
        = client.Fetch(QStringLiteral("pc %1").arg(pc), QStringLiteral("9А"), &error);
    figures.fetchMs = Ms(Clock::now() - asked);
    if (!replay || replay->blocks.size() != Questions) {
        std::fprintf(stderr, "fetch: %s\n", qPrintable(error));
        return figures;
    }
    for (int q = 1; q <= Questions; ++q) {
        std::this_thread::sleep_for(pace.think);
        client.Answer(q, q % 4);
    }
    const auto last = Clock::now();
    const std::optional<ServedVerdict> verdict = client.Verdict(120000, &error);
    figures.verdictMs = Ms(Clock::now() - last);
    figures.ok = verdict && verdict->correct == 3 && verdict->percent == 30;
    if (!verdict)
        std::fprintf(stderr, "verdict: %s\n", qPrintable(error));
    return figures;
}

double Percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * double(values.size())))];
}

// pgbench running `script` with `clients` clients for a few seconds, on a new connection for each
// transaction when `connectEach` (a thread per client then, since pgbench connects a thread's clients one
// after the other); its average latency of one transaction in ms, or -1.
double Pgbench(const PostgresServer &server, const QString &database, int clients, const QString &folder,
    const QByteArray &script, bool connectEach)
{
    const QString path = folder + QStringLiteral("/pgbench.sql");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    file.write(script);
    file.close();
    const JournalUri uri = server.uri(database, QStringLiteral("testmark_pc"));
    QStringList arguments {QStringLiteral("-n"), QStringLiteral("-M"), QStringLiteral("extended"),
        QStringLiteral("-h"), uri.socketDir, QStringLiteral("-p"), QString::number(server.port()),
        QStringLiteral("-U"), QStringLiteral("testmark_pc"), QStringLiteral("-c"), QString::number(clients),
        QStringLiteral("-j"), QString::number(connectEach ? clients : 3), QStringLiteral("-T"),
        QStringLiteral("5"), QStringLiteral("-f"), path, database};
    if (connectEach)
        arguments.prepend(QStringLiteral("-C"));
    QProcess pgbench;
    pgbench.start(QStringLiteral("pgbench"), arguments);
    if (!pgbench.waitForFinished(120000) || pgbench.exitCode() != 0) {
        std::fprintf(stderr, "pgbench: %s\n", pgbench.readAllStandardError().constData());
        return -1;
    }
    for (const QByteArray &line : pgbench.readAllStandardOutput().split('\n'))
        if (line.startsWith("latency average = "))
            return line.mid(18).split(' ').front().toDouble();
    return -1;
}

// A student of their own per client, as each PC has: the journal counts attempts per student, and one name
// for all would have every client's finish wait for the others' there.
QByteArray LessonScript()
{
    QByteArray text
        = "SELECT served_fetch('pgbench ' || :client_id, '9А')::jsonb->>'attempt' AS attempt \\gset\n";
    for (int q = 1; q <= Questions; ++q)
        text += "SELECT served_answer(:attempt::uuid, " + QByteArray::number(q) + ", 1);\n";
    text += "SELECT * FROM served_finish(:attempt::uuid);\n";
    return text;
}

struct Lesson {
    std::vector<double> fetches;
    std::vector<double> verdicts;
    int right = 0;
};

// One lesson of `pcs` PCs on a database of its own, each PC at the pace `paceOf` gives it.
std::optional<Lesson> TakeLesson(const PostgresServer &server, const QString &database, int pcs,
    const std::function<Pace(int)> &paceOf, const QString &spools, QString *error)
{
    if (!server.createDatabase(database, error)
        || !server.psqlFile(QStringLiteral(TESTMARK_SETUP_SQL), error, database)
        || !server.psql(LessonSql(), error, nullptr, database))
        return std::nullopt;
    std::atomic<int> ready {0};
    std::atomic<bool> go {false};
    Clock::time_point start;
    std::vector<Figures> figures(static_cast<std::size_t>(pcs));
    std::vector<std::thread> threads;
    const JournalUri uri = server.uri(database, QStringLiteral("testmark_pc"));
    for (int pc = 0; pc < pcs; ++pc)
        threads.emplace_back([&, pc, pace = paceOf(pc)] {
            figures[static_cast<std::size_t>(pc)]
                = Pc(uri, spools + QStringLiteral("/%1-spool-%2.sqlite").arg(database).arg(pc), pc, pace,
                    ready, go, start);
        });
    while (ready < pcs)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (paceOf(0).ready)
        std::this_thread::sleep_for(Started);
    start = Clock::now();
    go = true;
    for (std::thread &t : threads)
        t.join();
    Lesson lesson;
    for (const Figures &f : figures) {
        lesson.fetches.push_back(f.fetchMs);
        lesson.verdicts.push_back(f.verdictMs);
        lesson.right += f.ok;
    }
    return lesson;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.push_back(std::max(1, std::atoi(argv[i])));
    if (sizes.empty())
        sizes = {30, 1000};

    // Each PC holds one connection, its worker's; the margin leaves room for backends still ending.
    const int largest = *std::max_element(sizes.begin(), sizes.end());
    PostgresServer server(PostgresServer::Options {2 * largest + 50, {}});
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "PostgreSQL did not start: %s\n", qPrintable(error));
        return 2;
    }
    int failures = 0;
    int databases = 0;
    for (const int pcs : sizes) {
        for (int run = 0; run < runs; ++run) {
            QTemporaryDir spools;
            // The same moments in every run, so that runs compare.
            std::mt19937 random(20270104);
            std::vector<Pace> paces(static_cast<std::size_t>(pcs));
            std::uniform_int_distribution<int> ok(0, SpreadMs - 1);
            for (Pace &pace : paces)
                pace = Pace {std::chrono::milliseconds(ok(random)), std::chrono::milliseconds(ThinkMs)};
            const struct {
                const char *name;
                std::function<Pace(int)> paceOf;
            } cases[] = {{"at the same instant", [](int) { return Pace {}; }},
                {"a lesson", [&paces](int pc) { return paces[static_cast<std::size_t>(pc)]; }},
                {"connecting at the same instant", [](int) {
                     return Pace {{}, {}, false};
                 }}};
            QString database;
            double sameInstant = 0; // the first question's median, ready and connecting
            double connecting = 0;
            for (const auto &[name, paceOf] : cases) {
                database = QStringLiteral("bench_%1").arg(++databases);
                const std::optional<Lesson> lesson
                    = TakeLesson(server, database, pcs, paceOf, spools.path(), &error);
                if (!lesson) {
                    std::fprintf(stderr, "setup: %s\n", qPrintable(error));
                    return 2;
                }
                if (lesson->right != pcs)
                    ++failures;
                if (paceOf(0).ok.count() == 0)
                    (paceOf(0).ready ? sameInstant : connecting) = Percentile(lesson->fetches, 0.5);
                std::printf(
                    "%4d PCs, %s: first question median %.1f ms, p99 %.1f ms; verdict median %.1f ms, "
                    "p99 %.1f ms; verdicts right %d/%d\n",
                    pcs, name, Percentile(lesson->fetches, 0.5), Percentile(lesson->fetches, 0.99),
                    Percentile(lesson->verdicts, 0.5), Percentile(lesson->verdicts, 0.99), lesson->right,
                    pcs);
                std::fflush(stdout);
            }
            const int clients = std::min(pcs, 100);
            const double transaction
                = Pgbench(server, database, clients, spools.path(), LessonScript(), false);
            const QByteArray fetch = "SELECT served_fetch('pgbench ' || :client_id, '9А');\n";
            const double open = Pgbench(server, database, pcs, spools.path(), fetch, false);
            const double connected = Pgbench(server, database, pcs, spools.path(), fetch, true);
            std::printf(
                "%4d PCs, pgbench: %.2f ms per lesson with %d clients (%.2f ms per call); with %d clients "
                "%.2f ms per fetch on open connections (the same instant's median first question %.2f times "
                "that) and %.2f ms on a new connection each (connecting at the same instant %.2f times "
                "that)\n",
                pcs, transaction, clients, transaction / (Questions + 2), pcs, open, sameInstant / open,
                connected, connecting / connected);
            std::fflush(stdout);
        }
    }
    return failures == 0 ? 0 : 1;
}
