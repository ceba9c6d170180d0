// How soon an attempt reaches the school's server once the server is back after a short outage: with the
// results window still open (the program's own journal asks again) and with the program closed (the attempt
// was left in the drop folder, and testmark-deliver, running as the PC's service does, sends it). The server
// is a private PostgreSQL; the outage is a few seconds, as after a restart. Prints the median of the runs of
// each; the target is 5 s or less.
//
// Usage: journal_delivery_bench [RUNS] [OUTAGE_MS]   (default 5 runs, 4000 ms)

#include "PostgresServer.h"
#include "journal/AttemptRecorder.h"
#include "journal/Journal.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

int Attempts(const PostgresServer &server)
{
    QString output;
    if (!server.psql(
            QStringLiteral("SELECT count(*) FROM attempts"), nullptr, &output, QStringLiteral("journal")))
        return -1;
    return output.trimmed().toInt();
}

void TakeTest(AttemptRecorder &recorder, int n)
{
    const QString student = QStringLiteral("Ученик %1").arg(n);
    recorder.Started(student, QStringLiteral("9А"), nullptr);
    recorder.Answered(1, 1, true, 1, 1);
    recorder.Ended({student, QStringLiteral("9А"), 1, 1, 100, 5});
}

// Seconds from the server's start until `expected` attempts are on it; -1 after two minutes.
double UntilThere(const PostgresServer &server, int expected)
{
    QElapsedTimer timer;
    timer.start();
    while (Attempts(server) < expected) {
        if (timer.elapsed() > 120000)
            return -1;
        QThread::msleep(20);
    }
    return static_cast<double>(timer.elapsed()) / 1000.0;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int outage = argc > 2 ? std::max(0, std::atoi(argv[2])) : 4000;
    QTemporaryDir folder;
    PostgresServer server;
    QString error;
    if (!server.start(&error) || !server.createDatabase(QStringLiteral("journal"), &error)) {
        std::fprintf(stderr, "PostgreSQL did not start: %s\n", qPrintable(error));
        return 2;
    }
    const JournalUri uri = server.uri(QStringLiteral("journal"));
    const AttemptRecorder::Identity pc {
        QStringLiteral("pc-1"), QStringLiteral("student"), QStringLiteral("bench")};
    int expected = 0;

    // The results window stays open: the program runs on.
    std::vector<double> open;
    {
        Journal journal(uri, Journal::Places {folder.path() + QStringLiteral("/open/spool.sqlite"), {}, {}});
        journal.Start();
        AttemptRecorder recorder(journal, pc);
        TakeTest(recorder, ++expected); // the schema is there before the first outage
        UntilThere(server, expected);
        for (int run = 0; run < runs; ++run) {
            server.stop();
            TakeTest(recorder, ++expected);
            QThread::msleep(static_cast<unsigned long>(outage));
            if (!server.start(&error)) {
                std::fprintf(stderr, "PostgreSQL did not start again: %s\n", qPrintable(error));
                return 2;
            }
            open.push_back(UntilThere(server, expected));
        }
    }

    // The program is closed at once: the attempt waits in the drop folder for the service.
    std::vector<double> closed;
    const QString drop = folder.path() + QStringLiteral("/drop");
    QDir().mkpath(drop);
    QProcess service;
    service.start(QStringLiteral(TESTMARK_DELIVER_PATH),
        {QStringLiteral("--journal"), server.uriText(QStringLiteral("journal")), QStringLiteral("--folder"),
            drop});
    service.waitForStarted();
    for (int run = 0; run < runs; ++run) {
        server.stop();
        {
            Journal journal(
                uri, Journal::Places {folder.path() + QStringLiteral("/closed/spool.sqlite"), {}, drop});
            journal.Start();
            AttemptRecorder recorder(journal, pc);
            TakeTest(recorder, ++expected);
        }
        QThread::msleep(static_cast<unsigned long>(outage));
        if (!server.start(&error)) {
            std::fprintf(stderr, "PostgreSQL did not start again: %s\n", qPrintable(error));
            return 2;
        }
        closed.push_back(UntilThere(server, expected));
    }
    service.kill();
    service.waitForFinished();

    const auto print = [](const char *what, const std::vector<double> &times) {
        std::printf("%-32s median %.2f s (runs:", what, Median(times));
        for (double t : times)
            std::printf(" %.2f", t);
        std::printf(")\n");
    };
    std::printf("server back after %d ms away, until the attempt is on it; target 5 s or less\n", outage);
    print("results window open", open);
    print("program closed (drop folder)", closed);
    return Median(open) <= 5.0 && Median(closed) <= 5.0 && Median(open) >= 0 && Median(closed) >= 0 ? 0 : 1;
}
