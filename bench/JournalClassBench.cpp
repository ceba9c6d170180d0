// A class and a school delivering at once: WRITERS threads, each with a journal of its own (its own
// spool file, its own thread and connection, as on its own PC), each records ATTEMPTS attempts of 10
// answers and waits until its spool is empty. All go to one local PostgreSQL server that the benchmark
// starts (max_connections raised to WRITERS + 50, so that every writer holds its own connection as a
// school's PCs would), set up with the administrator's file and reached with the class PCs' role, so that
// every attempt goes through the server's checking function. Prints attempts per second per run and checks
// that every attempt is on the server exactly once with all its answers.
//
// Usage: journal_class_bench [RUNS [ATTEMPTS [WRITERS...]]]   (default 3 runs, 20 attempts, 30 and 1000)

#include "PostgresServer.h"
#include "SpooledAttempts.h"
#include "journal/AttemptRecorder.h"
#include "journal/Journal.h"
#include "journal/JournalDatabase.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// One PC: records its attempts, then waits until the server has them all.
bool Writer(const JournalUri &uri, const QString &spool, int writer, int attempts, std::atomic<int> &ready,
    std::atomic<bool> &go)
{
    ++ready;
    while (!go)
        std::this_thread::yield();
    Journal journal(uri, spool);
    journal.Start();
    AttemptRecorder recorder(
        journal, {QStringLiteral("pc-%1").arg(writer), QStringLiteral("student"), QStringLiteral("bench")});
    for (int a = 0; a < attempts; ++a) {
        const QString student = QStringLiteral("w%1-a%2").arg(writer).arg(a);
        recorder.Started(student, QStringLiteral("9А"), nullptr);
        for (int q = 1; q <= 10; ++q)
            recorder.Answered(q % 4, 1, q % 4 == 1, q, (q + 2) / 4);
        recorder.Ended({student, QStringLiteral("9А"), 10, 3, 30, 2});
    }
    for (int round = 0; round < 200; ++round) {
        if (!journal.WaitUntilIdle(600000))
            return false;
        if (SpooledAttempts(spool) == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int attempts = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    std::vector<int> sizes;
    for (int i = 3; i < argc; ++i)
        sizes.push_back(std::max(1, std::atoi(argv[i])));
    if (sizes.empty())
        sizes = {30, 1000};

    const int largest = *std::max_element(sizes.begin(), sizes.end());
    PostgresServer server(PostgresServer::Options {largest + 50, {}});
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "PostgreSQL did not start: %s\n", qPrintable(error));
        return 2;
    }
    int failures = 0;
    int databases = 0;
    for (const int writers : sizes) {
        std::vector<double> rates;
        for (int run = 0; run < runs; ++run) {
            const QString database = QStringLiteral("bench_%1").arg(++databases);
            if (!server.createDatabase(database, &error)) {
                std::fprintf(stderr, "CREATE DATABASE: %s\n", qPrintable(error));
                return 2;
            }
            // The journal exists before the writers come, as after the administrator's setup.
            if (!server.psqlFile(QStringLiteral(TESTMARK_SETUP_SQL), &error, database)) {
                std::fprintf(stderr, "setup: %s\n", qPrintable(error));
                return 2;
            }
            QTemporaryDir spools;
            std::atomic<int> ready {0};
            std::atomic<bool> go {false};
            std::atomic<int> failed {0};
            std::vector<std::thread> threads;
            threads.reserve(static_cast<std::size_t>(writers));
            const JournalUri uri = server.uri(database, QStringLiteral("testmark_pc"));
            for (int w = 0; w < writers; ++w)
                threads.emplace_back([&, w] {
                    if (!Writer(uri, spools.path() + QStringLiteral("/spool-%1.sqlite").arg(w), w, attempts,
                            ready, go))
                        ++failed;
                });
            while (ready < writers)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const auto start = std::chrono::steady_clock::now();
            go = true;
            for (std::thread &t : threads)
                t.join();
            const double seconds
                = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

            QString output;
            server.psql(QStringLiteral("SELECT count(*), count(DISTINCT id), count(DISTINCT student), "
                                       "count(judged_by) FROM attempts; "
                                       "SELECT count(*) FROM answers"),
                &error, &output, database);
            const QStringList lines = output.trimmed().split(QLatin1Char('\n'));
            const int expected = writers * attempts;
            const QString wanted
                = QStringLiteral("%1|%1|%1|%1").arg(expected); // judged_by: through the function
            const bool exact = lines.size() == 2 && lines.at(0) == wanted
                && lines.at(1) == QString::number(expected * 10) && failed == 0;
            if (!exact)
                ++failures;
            rates.push_back(expected / seconds);
            std::printf("%4d writers x %d attempts: %.2f s, %.0f attempts/s, every attempt once: %s (%s)\n",
                writers, attempts, seconds, expected / seconds, exact ? "yes" : "NO",
                qPrintable(lines.join(QStringLiteral(", "))));
            std::fflush(stdout);
        }
        std::sort(rates.begin(), rates.end());
        std::printf("%4d writers: median %.0f attempts/s (min %.0f, max %.0f over %d runs)\n", writers,
            rates[rates.size() / 2], rates.front(), rates.back(), runs);
    }
    return failures == 0 ? 0 : 1;
}
