// Opening the journal viewer on a large journal: from creating the window to the first paint of the attempts
// table, in-process, for a journal of 100,000 attempts (ten answers each) against one of 100 attempts in the
// same run. Both journals are SQLite files written through the journal layer's own schema; the runs
// alternate so that both see the same machine state. Prints the medians, the spread and their ratio.
//
// Usage: journal_open_bench [RUNS] [ATTEMPTS]   (defaults 9 and 100000)
// Without DISPLAY or WAYLAND_DISPLAY the window opens on Qt's offscreen platform.

#include "viewer/window/JournalWindow.h"
#include "journal/JournalDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

void Fill(const QString &path, int attempts)
{
    JournalUri uri;
    uri.path = path;
    QString error;
    {
        QSqlDatabase db = OpenJournalDatabase(uri, QStringLiteral("fill"), &error);
        if (!db.isOpen() || !CreateJournalSchema(db, &error)) {
            std::fprintf(stderr, "cannot make the journal: %s\n", qPrintable(error));
            std::exit(2);
        }
        QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous = OFF"));
        db.transaction();
        QSqlQuery attempt(db);
        attempt.prepare(
            QStringLiteral("INSERT INTO attempts (id, started_at, finished_at, student, \"class\", "
                           "question_count, correct_count, "
                           "percent, mark, finished, test_sha256, host, os_user, program_version) "
                           "VALUES (?, ?, ?, ?, ?, 10, ?, ?, ?, 1, ?, ?, 'pupil', '1.0')"));
        QSqlQuery answer(db);
        answer.prepare(QStringLiteral(
            "INSERT INTO answers (attempt_id, number, chosen, correct, \"right\") VALUES (?, ?, ?, ?, ?)"));
        const QDateTime first(QDate(2025, 9, 1), QTime(8, 0), QTimeZone::utc());
        for (int i = 0; i < attempts; ++i) {
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            const QString time = first.addSecs(i * 60LL).toString(Qt::ISODate);
            const int correct = (i * 7) % 11;
            const int percent = correct * 10;
            const int mark = percent <= 51 ? 2 : percent <= 74 ? 3 : percent <= 91 ? 4 : 5;
            for (const QVariant &value : {QVariant(id), QVariant(time), QVariant(time),
                     QVariant(QStringLiteral("Ученик %1").arg(i % 1000)),
                     QVariant(QStringLiteral("%1%2").arg(5 + i % 7).arg(QChar(0x0410 + i % 4))),
                     QVariant(correct), QVariant(percent), QVariant(mark),
                     QVariant(QStringLiteral("test%1").arg(i % 5)),
                     QVariant(QStringLiteral("PC-%1").arg(i % 30))})
                attempt.addBindValue(value);
            attempt.exec();
            for (int n = 1; n <= 10; ++n) {
                answer.addBindValue(id);
                answer.addBindValue(n);
                answer.addBindValue(n <= correct ? 1 : 0);
                answer.addBindValue(1);
                answer.addBindValue(n <= correct ? 1 : 0);
                answer.exec();
            }
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
}

class FirstPaint : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

double CpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The wall time to the first screen; the process's CPU time over the same span goes to *cpu, which a
// machine busy with other work changes far less.
double OpenOnceMs(const QString &path, int *rows, double *cpu)
{
    const double cpuStart = CpuMs();
    QElapsedTimer timer;
    timer.start();
    JournalWindow window(QStringLiteral("sqlite:") + path, nullptr);
    FirstPaint paint;
    window.Table()->viewport()->installEventFilter(&paint);
    window.show();
    window.OpenJournal();
    while (!paint.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents(); // the paint itself
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    *cpu = CpuMs() - cpuStart;
    *rows = window.Model()->rowCount();
    return ms;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
        && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const int large = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100000;

    QTemporaryDir folder;
    const QString big = folder.filePath(QStringLiteral("big.sqlite"));
    const QString small = folder.filePath(QStringLiteral("small.sqlite"));
    QElapsedTimer filling;
    filling.start();
    Fill(big, large);
    Fill(small, 100);
    std::printf("journals written in %.1f s\n", filling.elapsed() / 1000.0);

    std::vector<double> bigTimes, smallTimes, bigCpu, smallCpu;
    int bigRows = 0, smallRows = 0;
    double cpu = 0;
    OpenOnceMs(small, &smallRows, &cpu); // warm-up: fonts, plugins, the file cache
    OpenOnceMs(big, &bigRows, &cpu);
    for (int i = 0; i < runs; ++i) {
        bigTimes.push_back(OpenOnceMs(big, &bigRows, &cpu));
        bigCpu.push_back(cpu);
        smallTimes.push_back(OpenOnceMs(small, &smallRows, &cpu));
        smallCpu.push_back(cpu);
    }
    const auto [bigMin, bigMax] = std::minmax_element(bigTimes.begin(), bigTimes.end());
    const auto [smallMin, smallMax] = std::minmax_element(smallTimes.begin(), smallTimes.end());
    std::printf("%d attempts: first screen in %.1f ms median (%.1f to %.1f), %d rows read\n", large,
        Median(bigTimes), *bigMin, *bigMax, bigRows);
    std::printf("100 attempts: first screen in %.1f ms median (%.1f to %.1f), %d rows read\n",
        Median(smallTimes), *smallMin, *smallMax, smallRows);
    std::printf("CPU time of the process: %.1f ms median for %d attempts, %.1f ms for 100\n", Median(bigCpu),
        large, Median(smallCpu));
    std::printf(
        "ratio %.2f; target: under 1000 ms for %d attempts\n", Median(bigTimes) / Median(smallTimes), large);
    return 0;
}
