// Lessons served by the school's server with many PCs at once: PCS threads, each a class PC with a client of
// its own (its own spool and connections, as on its own PC), take one lesson's test of 10 questions on one
// local PostgreSQL server that the benchmark starts, set up with the administrator's file and reached with
// the class PCs' role. Per PC it times the fetch ("ОК" to the first question) and the verdict after the last
// press (the last answers handed over included), and prints their median and 99th percentile. Beside them,
// pgbench calls the same server functions directly (a fetch, 10 answers and the finish per transaction) with
// as many clients: the server's own limit, and from it the server's cost of one handed-over answer.
//
// Usage: served_lesson_bench [RUNS [PCS...]]   (default 3 runs, 30 and 1000 PCs)

#include "PostgresServer.h"
#include "journal/ServedClient.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int Questions = 10;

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

Figures Pc(
    const JournalUri &uri, const QString &spool, int pc, std::atomic<int> &ready, std::atomic<bool> &go)
{
    ServedClient client(uri, spool);
    ++ready;
    while (!go)
        std::this_thread::yield();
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
    for (int q = 1; q <= Questions; ++q)
        client.Answer(q, q % 4);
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

// pgbench with `clients` clients for a few seconds; its average latency of one transaction in ms, or -1.
double Pgbench(const PostgresServer &server, const QString &database, int clients, const QString &folder)
{
    const QString script = folder + QStringLiteral("/lesson.sql");
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    QByteArray text = "SELECT served_fetch('pgbench', '9А')::jsonb->>'attempt' AS attempt \\gset\n";
    for (int q = 1; q <= Questions; ++q)
        text += "SELECT served_answer(:attempt::uuid, " + QByteArray::number(q) + ", 1);\n";
    text += "SELECT * FROM served_finish(:attempt::uuid);\n";
    file.write(text);
    file.close();
    const JournalUri uri = server.uri(database, QStringLiteral("testmark_pc"));
    QProcess pgbench;
    pgbench.start(QStringLiteral("pgbench"),
        {QStringLiteral("-n"), QStringLiteral("-M"), QStringLiteral("extended"), QStringLiteral("-h"),
            uri.socketDir, QStringLiteral("-p"), QString::number(server.port()), QStringLiteral("-U"),
            QStringLiteral("testmark_pc"), QStringLiteral("-c"), QString::number(clients),
            QStringLiteral("-j"), QStringLiteral("3"), QStringLiteral("-T"), QStringLiteral("5"),
            QStringLiteral("-f"), script, database});
    if (!pgbench.waitForFinished(120000) || pgbench.exitCode() != 0) {
        std::fprintf(stderr, "pgbench: %s\n", pgbench.readAllStandardError().constData());
        return -1;
    }
    for (const QByteArray &line : pgbench.readAllStandardOutput().split('\n'))
        if (line.startsWith("latency average = "))
            return line.mid(18).split(' ').front().toDouble();
    return -1;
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

    // Each PC holds its worker's connection and, for a moment, one to fetch or to ask for the verdict.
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
            const QString database = QStringLiteral("bench_%1").arg(++databases);
            if (!server.createDatabase(database, &error)
                || !server.psqlFile(QStringLiteral(TESTMARK_SETUP_SQL), &error, database)
                || !server.psql(LessonSql(), &error, nullptr, database)) {
                std::fprintf(stderr, "setup: %s\n", qPrintable(error));
                return 2;
            }
            QTemporaryDir spools;
            std::atomic<int> ready {0};
            std::atomic<bool> go {false};
            std::vector<Figures> figures(static_cast<std::size_t>(pcs));
            std::vector<std::thread> threads;
            const JournalUri uri = server.uri(database, QStringLiteral("testmark_pc"));
            for (int pc = 0; pc < pcs; ++pc)
                threads.emplace_back([&, pc] {
                    figures[static_cast<std::size_t>(pc)]
                        = Pc(uri, spools.path() + QStringLiteral("/spool-%1.sqlite").arg(pc), pc, ready, go);
                });
            while (ready < pcs)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            go = true;
            for (std::thread &t : threads)
                t.join();
            std::vector<double> fetches;
            std::vector<double> verdicts;
            int ok = 0;
            for (const Figures &f : figures) {
                fetches.push_back(f.fetchMs);
                verdicts.push_back(f.verdictMs);
                ok += f.ok;
            }
            if (ok != pcs)
                ++failures;
            const double transaction = Pgbench(server, database, std::min(pcs, 100), spools.path());
            std::printf(
                "%4d PCs: first question median %.1f ms, p99 %.1f ms; verdict median %.1f ms, p99 %.1f ms; "
                "verdicts right %d/%d; pgbench %.2f ms per lesson (%.2f ms per call)\n",
                pcs, Percentile(fetches, 0.5), Percentile(fetches, 0.99), Percentile(verdicts, 0.5),
                Percentile(verdicts, 0.99), ok, pcs, transaction, transaction / (Questions + 2));
            std::fflush(stdout);
        }
    }
    return failures == 0 ? 0 : 1;
}
