// The viewer's live list on a school's server during a lesson: a journal of 100,000 attempts (ten answers
// each) on a local PostgreSQL server that the benchmark starts, 30 PCs writing an attempt each every half
// second on connections of their own, and the teacher's window polling. Measures one poll (AttemptsModel's
// Reload: the count and the first page again) against a bare round trip (SELECT 1) on the same connection
// in the same run, as the poll's wall time in this process and as the server's own time for the poll's
// statements (planning and execution, from pg_stat_statements, for the teacher's role alone). Prints medians,
// the worst poll and the ratio.
//
// A journal of more than 100,000 attempts is measured beside one of 100,000 in the same run.
//
// Usage: journal_poll_bench [POLLS [ATTEMPTS [WRITERS]]]   (defaults 40, 100000, 30)

#include "ServerFill.h"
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

// The polls of one journal, on the teacher's connection while `writers` PCs write to it; the server's times
// are read on `watch`. False when the journal cannot be read.
bool Polls(
    const JournalUri &uri, const QSqlDatabase &teacher, const QSqlDatabase &watch, int polls, int writers)
{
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
        return false;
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
    return true;
}

// A journal of `attempts` in the database `database`, made, filled and polled.
bool Measure(PostgresServer &server, const QString &database, int attempts, int polls, int writers)
{
    if (!FillServer(server, database, attempts))
        return false;
    QString error;
    const JournalUri uri = server.uri(database);
    if (!server.psql(QStringLiteral("CREATE EXTENSION pg_stat_statements"), &error, nullptr, database)) {
        std::fprintf(stderr, "pg_stat_statements: %s\n", qPrintable(error));
        return false;
    }
    const QString teacherName = QStringLiteral("teacher-") + database;
    const QString watchName = QStringLiteral("watch-") + database;
    bool read = false;
    {
        QSqlDatabase teacher
            = OpenJournalDatabase(server.uri(database, QStringLiteral("teacher")), teacherName, &error);
        QSqlDatabase watch = OpenJournalDatabase(uri, watchName, &error);
        read = Polls(uri, teacher, watch, polls, writers);
        teacher.close();
        watch.close();
    }
    QSqlDatabase::removeDatabase(teacherName);
    QSqlDatabase::removeDatabase(watchName);
    return read;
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
    if (!server.start(&error)) {
        std::fprintf(stderr, "PostgreSQL did not start: %s\n", qPrintable(error));
        return 2;
    }
    // The teacher's statements are told from the writers' by their role.
    if (!server.psql(QStringLiteral("CREATE ROLE teacher LOGIN SUPERUSER"), &error)) {
        std::fprintf(stderr, "the teacher's role: %s\n", qPrintable(error));
        return 2;
    }
    // Beside a journal larger than 100,000 attempts one of 100,000 in the same run: a poll should cost the
    // same on both.
    std::vector<int> sizes {attempts};
    if (attempts > 100000)
        sizes.insert(sizes.begin(), 100000);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        std::printf("--- %d attempts\n", sizes[i]);
        if (!Measure(server, QStringLiteral("journal%1").arg(i), sizes[i], polls, writers))
            return 2;
    }
    return 0;
}
