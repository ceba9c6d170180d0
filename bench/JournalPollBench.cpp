// The viewer's live list on a school's server during a lesson: a journal of 100,000 attempts (ten answers
// each) on a local PostgreSQL server that the benchmark starts, 30 PCs writing an attempt each every half
// second on connections of their own, and the teacher's window polling. Measures one poll (AttemptsModel's
// Reload: the count and the first page again) against a bare round trip (SELECT 1) on the same connection
// in the same run, as the poll's wall time in this process and as the server's own time for the poll's
// statements (planning and execution, from pg_stat_statements, for the teacher's role alone). Prints medians,
// the worst poll and the ratio.
//
// Usage: journal_poll_bench [POLLS [ATTEMPTS [WRITERS]]]   (defaults 40, 100000, 30)

#include "PostgresServer.h"
#include "journal/JournalDatabase.h"
#include "viewer/core/AttemptsModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One PC: an attempt with its ten answers every half second until told to stop.
void Writer(const JournalUri &uri, int pc, const std::atomic<bool> &stop, std::atomic<int> &written)
{
    const QString name = QStringLiteral("pc-%1").arg(pc);
    {
        QString error;
        QSqlDatabase db = OpenJournalDatabase(uri, name, &error);
        {
            QSqlQuery attempt(db);
            attempt.prepare(QStringLiteral(
                "INSERT INTO attempts (id, started_at, finished_at, student, \"class\", question_count, "
                "correct_count, percent, mark, finished, test_sha256, host, os_user, program_version) "
                "VALUES (?, ?, ?, ?, '7Б', 10, 7, 70, 3, 1, 'test0', ?, 'pupil', '1.0')"));
            QSqlQuery answer(db);
            answer.prepare(QStringLiteral("INSERT INTO answers (attempt_id, number, chosen, correct, "
                                          "\"right\") VALUES (?, ?, 1, 1, 1)"));
            while (!stop) {
                const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
                const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
                db.transaction();
                for (const QVariant &value : {QVariant(id), QVariant(now), QVariant(now),
                         QVariant(QStringLiteral("Ученик %1").arg(pc)),
                         QVariant(QStringLiteral("PC-%1").arg(pc))})
                    attempt.addBindValue(value);
                attempt.exec();
                for (int n = 1; n <= 10; ++n) {
                    answer.addBindValue(id);
                    answer.addBindValue(n);
                    answer.exec();
                }
                db.commit();
                ++written;
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int polls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    const int attempts = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100000;
    const int writers = argc > 3 ? std::max(1, std::atoi(argv[3])) : 30;

    PostgresServer server(PostgresServer::Options {writers + 20,
        {QStringLiteral("shared_preload_libraries=pg_stat_statements"),
            QStringLiteral("pg_stat_statements.track_planning=on")}});
    QString error;
    if (!server.start(&error) || !server.createDatabase(QStringLiteral("journal"), &error)) {
        std::fprintf(stderr, "PostgreSQL did not start: %s\n", qPrintable(error));
        return 2;
    }
    const JournalUri uri = server.uri(QStringLiteral("journal"));
    {
        QSqlDatabase db = OpenJournalDatabase(uri, QStringLiteral("fill"), &error);
        if (!db.isOpen() || !CreateJournalSchema(db, &error)) {
            std::fprintf(stderr, "cannot make the journal: %s\n", qPrintable(error));
            return 2;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    QElapsedTimer filling;
    filling.start();
    const QString fill = QStringLiteral(
        "INSERT INTO attempts (id, started_at, finished_at, student, \"class\", question_count, "
        "correct_count, "
        "percent, mark, finished, test_sha256, host, os_user, program_version) "
        "SELECT 'a' || i, to_char(timestamp '2025-09-01 08:00' + i * interval '1 minute', "
        "'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'), to_char(timestamp '2025-09-01 08:00' + i * interval '1 minute', "
        "'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'), 'Ученик ' || (i % 1000), (5 + i % 7) || 'А', 10, i % 11, "
        "(i % 11) * 10, 2 + i % 4, 1, 'test' || (i % 5), 'PC-' || (i % 30), 'pupil', '1.0' "
        "FROM generate_series(1, %1) i; "
        "INSERT INTO answers (attempt_id, number, chosen, correct, \"right\") "
        "SELECT 'a' || i, n, 1, 1, 1 FROM generate_series(1, %1) i, generate_series(1, 10) n; ANALYZE;")
                             .arg(attempts);
    if (!server.psql(fill, &error, nullptr, QStringLiteral("journal"))) {
        std::fprintf(stderr, "fill: %s\n", qPrintable(error));
        return 2;
    }
    std::printf("%d attempts written in %.1f s\n", attempts, filling.elapsed() / 1000.0);

    // The teacher's statements are told from the writers' by their role.
    if (!server.psql(
            QStringLiteral("CREATE EXTENSION pg_stat_statements; CREATE ROLE teacher LOGIN SUPERUSER;"),
            &error, nullptr, QStringLiteral("journal"))) {
        std::fprintf(stderr, "pg_stat_statements: %s\n", qPrintable(error));
        return 2;
    }
    QSqlDatabase teacher = OpenJournalDatabase(
        server.uri(QStringLiteral("journal"), QStringLiteral("teacher")), QStringLiteral("teacher"), &error);
    QSqlDatabase watch = OpenJournalDatabase(uri, QStringLiteral("watch"), &error);
    // The server's time for the teacher's statements since the last call, in ms.
    const auto serverMs = [&watch] {
        QSqlQuery query(watch);
        query.exec(QStringLiteral(
            "SELECT COALESCE(SUM(total_exec_time + total_plan_time), 0) FROM pg_stat_statements s "
            "JOIN pg_roles r ON r.oid = s.userid WHERE r.rolname = 'teacher'"));
        const double ms = query.next() ? query.value(0).toDouble() : -1;
        query.exec(QStringLiteral(
            "SELECT pg_stat_statements_reset((SELECT oid FROM pg_roles WHERE rolname = 'teacher'))"));
        return ms;
    };
    AttemptsModel model;
    model.SetDatabase(teacher);
    if (!model.Refresh()) {
        std::fprintf(stderr, "cannot read: %s\n", qPrintable(model.Error()));
        return 2;
    }
    std::atomic<bool> stop {false};
    std::atomic<int> written {0};
    std::vector<std::thread> threads;
    for (int pc = 0; pc < writers; ++pc)
        threads.emplace_back([&, pc] { Writer(uri, pc, stop, written); });
    std::this_thread::sleep_for(std::chrono::seconds(1));

    std::vector<double> pollTimes, tripTimes, serverTimes;
    for (int i = 0; i < polls; ++i) {
        QElapsedTimer timer;
        timer.start();
        QSqlQuery trip(teacher);
        trip.exec(QStringLiteral("SELECT 1"));
        trip.next();
        tripTimes.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        serverMs();
        timer.start();
        if (!model.Reload())
            std::fprintf(stderr, "a poll failed: %s\n", qPrintable(model.Error()));
        pollTimes.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        serverTimes.push_back(serverMs());
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    stop = true;
    for (std::thread &thread : threads)
        thread.join();
    // Between attempts, as most polls of a lesson find the journal: nothing new, one count.
    model.Reload();
    std::vector<double> quietTimes, quietServer;
    for (int i = 0; i < polls; ++i) {
        serverMs();
        QElapsedTimer timer;
        timer.start();
        model.Reload();
        quietTimes.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        quietServer.push_back(serverMs());
    }
    std::printf("%d PCs wrote %d attempts meanwhile; the list shows %lld attempts\n", writers, written.load(),
        static_cast<long long>(model.Total().value_or(-1)));
    std::printf("a poll: %.1f ms median, %.1f ms worst; a bare round trip %.2f ms; ratio %.0f\n",
        Median(pollTimes), *std::max_element(pollTimes.begin(), pollTimes.end()), Median(tripTimes),
        Median(pollTimes) / Median(tripTimes));
    std::printf("the server's time of a poll: %.1f ms median, %.1f ms worst\n", Median(serverTimes),
        *std::max_element(serverTimes.begin(), serverTimes.end()));
    std::printf(
        "a poll with nothing new: %.1f ms median, %.1f ms worst; ratio %.0f; the server's time %.1f ms "
        "median, %.1f ms worst\n",
        Median(quietTimes), *std::max_element(quietTimes.begin(), quietTimes.end()),
        Median(quietTimes) / Median(tripTimes), Median(quietServer),
        *std::max_element(quietServer.begin(), quietServer.end()));
    std::printf("target: a poll under 50 ms of the server's time\n");
    model.Clear();
    teacher.close();
    watch.close();
    return 0;
}
