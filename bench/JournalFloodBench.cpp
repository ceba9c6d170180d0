// The school's server under one hostile PC. PCS class PCs (threads, each with a journal of its own, as in
// journal_class_bench) record an attempt of 10 answers every two seconds for SECONDS, each waiting until
// the server has it; the time from the end of an attempt to its arrival is measured.
// Then the same again while one student floods from another address with FLOODERS sessions of the PC role,
// each calling submit_attempt without pause with the largest attempt the role takes (the most answers, the
// longest name and class). The server's budget per address is an hour's: a run of a few minutes shows
// what the first hour of a flood costs. One local PostgreSQL server of the benchmark's own, set up with the
// administrator's file, each phase in a fresh database. The class PCs reach it through its Unix socket and
// the student through 127.0.0.1, which stands for the addresses of different machines here. Prints, for
// each phase, the honest attempts' delivery time and the server's growth per minute: the database, the
// write-ahead log and the server's log file.
//
// Usage: journal_flood_bench [SECONDS [PCS [FLOODERS]]]   (defaults 70, 30 and 8)

#include "PostgresServer.h"
#include "SpooledAttempts.h"
#include "journal/AttemptFields.h"
#include "journal/AttemptRecorder.h"
#include "journal/Journal.h"
#include "journal/JournalDatabase.h"
#include "journal/ServerRows.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Phase {
    std::mutex mutex;
    std::vector<double> delivery; // seconds from an attempt's end to its arrival
    std::atomic<bool> over {false};
    std::atomic<int> undelivered {0};
    std::atomic<long> taken {0};
    std::atomic<long> toldToWait {0};
    std::atomic<long> otherwise {0};
};

// One class PC: an attempt every two seconds (a class that ends its tests at once, sixty times over), each
// waited for until the server has it, until the phase is over.
void HonestPc(const JournalUri &uri, const QString &spool, int pc, Phase &phase)
{
    Journal journal(uri, spool);
    journal.Start();
    AttemptRecorder recorder(
        journal, {QStringLiteral("pc-%1").arg(pc), QStringLiteral("student"), QStringLiteral("bench")});
    for (int a = 0; !phase.over; ++a) {
        const auto next = Clock::now() + std::chrono::seconds(2);
        const QString student = QStringLiteral("pc%1-a%2").arg(pc).arg(a);
        recorder.Started(student, QStringLiteral("9А"), nullptr);
        for (int q = 1; q <= 10; ++q)
            recorder.Answered(q % 4, 1, q % 4 == 1, q, (q + 2) / 4);
        const auto ended = Clock::now();
        recorder.Ended({student, QStringLiteral("9А"), 10, 3, 30, 2});
        bool delivered = false;
        for (int round = 0; round < 600 && !delivered; ++round)
            delivered = journal.WaitUntilIdle(600000) && SpooledAttempts(spool) == 0;
        if (!delivered) {
            ++phase.undelivered;
            return;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - ended).count();
        {
            const std::lock_guard lock(phase.mutex);
            phase.delivery.push_back(seconds);
        }
        std::this_thread::sleep_until(next);
    }
}

// The hostile student: the largest attempt the role takes, under a new id, call after call.
void Flooder(const JournalUri &uri, int session, Phase &phase)
{
    const QString name = QStringLiteral("flood-%1").arg(session);
    {
        QString error;
        QSqlDatabase db = OpenJournalDatabase(uri, name, &error);
        if (!db.isOpen()) {
            std::fprintf(stderr, "flooder %d: %s\n", session, qPrintable(error));
            return;
        }
        JournalAttempt attempt;
        attempt.startedAt = attempt.finishedAt = QStringLiteral("2026-12-15T08:00:00.000Z");
        attempt.student = attempt.className = QString(AttemptFields::MaxName, QChar(0x0416));
        attempt.host = QString(AttemptFields::MaxLabel, QLatin1Char('h'));
        attempt.osUser = QString(AttemptFields::MaxLabel, QLatin1Char('u'));
        attempt.programVersion = QString(AttemptFields::MaxLabel, QLatin1Char('v'));
        attempt.testQuestions = 0;
        for (int i = 1; i <= AttemptFields::MaxAnswers; ++i)
            attempt.answers.append({i, 0, 0, true});
        while (!phase.over) {
            attempt.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            switch (ServerRows::Submit(db, attempt, &error)) {
            case ServerRows::Submitted::Inserted:
                ++phase.taken;
                break;
            case ServerRows::Submitted::Failed:
                if (error.contains(QStringLiteral("позже")))
                    ++phase.toldToWait;
                else
                    ++phase.otherwise;
                break;
            default:
                ++phase.otherwise;
                break;
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
}

double Number(const PostgresServer &server, const QString &sql, const QString &database)
{
    QString output, error;
    if (!server.psql(sql, &error, &output, database))
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(error));
    return output.trimmed().toDouble();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 70;
    const int pcs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;
    const int flooders = argc > 3 ? std::max(1, std::atoi(argv[3])) : 8;

    QTemporaryDir logs;
    QFile::setPermissions(logs.path(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
            | QFileDevice::WriteOther | QFileDevice::ExeOther);
    const QString logFile = logs.path() + QStringLiteral("/server.log");
    PostgresServer server(PostgresServer::Options {pcs + flooders + 50,
        {QStringLiteral("logging_collector=on"), QStringLiteral("log_directory=") + logs.path(),
            QStringLiteral("log_filename=server.log")}});
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "PostgreSQL did not start: %s\n", qPrintable(error));
        return 2;
    }
    int failures = 0;
    for (const bool flood : {false, true}) {
        const QString database = flood ? QStringLiteral("flooded") : QStringLiteral("quiet");
        if (!server.createDatabase(database, &error)
            || !server.psqlFile(QStringLiteral(TESTMARK_SETUP_SQL), &error, database)) {
            std::fprintf(stderr, "setup: %s\n", qPrintable(error));
            return 2;
        }
        const double sizeBefore
            = Number(server, QStringLiteral("SELECT pg_database_size(current_database())"), database);
        const double walBefore
            = Number(server, QStringLiteral("SELECT pg_current_wal_lsn() - '0/0'"), database);
        const qint64 logBefore = QFileInfo(logFile).size();

        Phase phase;
        QTemporaryDir spools;
        std::vector<std::thread> threads;
        const JournalUri honest = server.uri(database, QStringLiteral("testmark_pc"));
        const std::optional<JournalUri> hostile
            = JournalUri::Parse(server.tcpUriText(database, QStringLiteral("testmark_pc")), &error);
        const auto start = Clock::now();
        for (int pc = 0; pc < pcs; ++pc)
            threads.emplace_back([&, pc] {
                HonestPc(honest, spools.path() + QStringLiteral("/spool-%1.sqlite").arg(pc), pc, phase);
            });
        if (flood && hostile) {
            for (int session = 0; session < flooders; ++session)
                threads.emplace_back([&, session] { Flooder(*hostile, session, phase); });
        }
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        phase.over = true;
        for (std::thread &t : threads)
            t.join();
        const double minutes = std::chrono::duration<double>(Clock::now() - start).count() / 60;

        const double size
            = Number(server, QStringLiteral("SELECT pg_database_size(current_database())"), database);
        const double wal = Number(server, QStringLiteral("SELECT pg_current_wal_lsn() - '0/0'"), database);
        const qint64 log = QFileInfo(logFile).size();
        std::vector<double> &d = phase.delivery;
        std::sort(d.begin(), d.end());
        const auto at = [&](double share) {
            return d.empty() ? 0.0 : d[std::min(d.size() - 1, static_cast<std::size_t>(share * d.size()))];
        };
        constexpr double Mb = 1024.0 * 1024.0;
        std::printf(
            "%s: %d PCs, %zu honest attempts delivered (%d not), delivery median %.3f s, 90%% %.3f s, "
            "max %.3f s\n",
            flood ? "with the flood" : "without flood", pcs, d.size(), phase.undelivered.load(), at(0.5),
            at(0.9), d.empty() ? 0.0 : d.back());
        std::printf("  per minute: database %+.1f MB, write-ahead log %.1f MB, server log %.1f KB\n",
            (size - sizeBefore) / Mb / minutes, (wal - walBefore) / Mb / minutes,
            static_cast<double>(log - logBefore) / 1024 / minutes);
        if (flood)
            std::printf("  the flood (%d sessions): %ld largest attempts taken, %ld told to wait, %ld other "
                        "failures\n",
                flooders, phase.taken.load(), phase.toldToWait.load(), phase.otherwise.load());
        std::fflush(stdout);
        if (phase.undelivered > 0 || d.empty())
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}
