// Opening the journal viewer on a large journal: from creating the window to the first paint of the attempts
// table, in-process, for a journal of 100,000 attempts (ten answers each) against one of 100 attempts in the
// same run, and for one of 100 attempts where three rows hold names of 20 million characters each (a row any
// PC could once write). The journals are SQLite files written through the journal layer's own schema; the
// runs alternate so that all see the same machine state. Prints the medians, the spread and the ratios.
//
// Then the same first screen on a journal of as many attempts on a local PostgreSQL server that the
// benchmark starts (Debian's postgresql), where it is there.
//
// A journal of more than 100,000 attempts is measured beside one of 100,000, on both, in the same run, with
// a change of the filter to one class at one test after its first screen.
//
// Usage: journal_open_bench [RUNS] [ATTEMPTS]   (defaults 9 and 100000)
// Without DISPLAY or WAYLAND_DISPLAY the window opens on Qt's offscreen platform.

#include "ServerFill.h"
#include "viewer/window/JournalWindow.h"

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
// machine busy with other work changes far less. Then, where `filterMs` is given, the wall time of a change
// of the filter to one class at one test, to its first page on screen.
double OpenOnceMs(const QString &path, int *rows, double *cpu, double *filterMs = nullptr)
{
    const double cpuStart = CpuMs();
    QElapsedTimer timer;
    timer.start();
    JournalWindow window(path.contains(QLatin1Char(':')) ? path : QStringLiteral("sqlite:") + path, nullptr);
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
    if (filterMs) {
        JournalFilter filter;
        filter.className = QStringLiteral("7В");
        filter.testSha256 = QStringLiteral("test2");
        paint.painted = false;
        timer.restart();
        window.Model()->SetFilter(filter);
        while (!paint.painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
        *filterMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }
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
    // A journal larger than 100,000 attempts is measured beside one of 100,000: the first screen should not
    // grow with the journal.
    constexpr int middleSize = 100000;
    const bool beside = large > middleSize;
    const QString middle = folder.filePath(QStringLiteral("middle.sqlite"));
    if (beside)
        Fill(middle, middleSize);
    const QString hostile = folder.filePath(QStringLiteral("hostile.sqlite"));
    Fill(hostile, 100);
    {
        JournalUri uri;
        uri.path = hostile;
        QString error;
        QSqlDatabase db = OpenJournalDatabase(uri, QStringLiteral("hostile"), &error);
        QSqlQuery update(db);
        update.prepare(QStringLiteral("UPDATE attempts SET student = ? WHERE id IN (SELECT id FROM attempts "
                                      "ORDER BY started_at DESC LIMIT 3)"));
        update.addBindValue(QString(20'000'000, QLatin1Char('x')));
        if (!update.exec()) {
            std::fprintf(stderr, "cannot write the long names: %s\n", qPrintable(update.lastError().text()));
            return 2;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("hostile"));
    std::printf("journals written in %.1f s\n", filling.elapsed() / 1000.0);

    std::vector<double> bigTimes, smallTimes, hostileTimes, bigCpu, smallCpu, middleTimes, bigFilter,
        middleFilter;
    int bigRows = 0, smallRows = 0, hostileRows = 0, middleRows = 0;
    double cpu = 0;
    double filterMs = 0;
    OpenOnceMs(small, &smallRows, &cpu); // warm-up: fonts, plugins, the file cache
    OpenOnceMs(big, &bigRows, &cpu);
    for (int i = 0; i < runs; ++i) {
        bigTimes.push_back(OpenOnceMs(big, &bigRows, &cpu, &filterMs));
        bigCpu.push_back(cpu);
        bigFilter.push_back(filterMs);
        smallTimes.push_back(OpenOnceMs(small, &smallRows, &cpu));
        smallCpu.push_back(cpu);
        hostileTimes.push_back(OpenOnceMs(hostile, &hostileRows, &cpu));
        if (beside) {
            middleTimes.push_back(OpenOnceMs(middle, &middleRows, &cpu, &filterMs));
            middleFilter.push_back(filterMs);
        }
    }
    const auto [bigMin, bigMax] = std::minmax_element(bigTimes.begin(), bigTimes.end());
    const auto [smallMin, smallMax] = std::minmax_element(smallTimes.begin(), smallTimes.end());
    std::printf("%d attempts: first screen in %.1f ms median (%.1f to %.1f), %d rows read\n", large,
        Median(bigTimes), *bigMin, *bigMax, bigRows);
    if (beside)
        std::printf("%d attempts: first screen in %.1f ms median; ratio of %d to it %.2f\n", middleSize,
            Median(middleTimes), large, Median(bigTimes) / Median(middleTimes));
    std::printf("%d attempts: a change of filter to one class at one test in %.1f ms median\n", large,
        Median(bigFilter));
    if (beside)
        std::printf("%d attempts: a change of filter in %.1f ms median; ratio of %d to it %.2f\n", middleSize,
            Median(middleFilter), large, Median(bigFilter) / Median(middleFilter));
    std::printf("100 attempts: first screen in %.1f ms median (%.1f to %.1f), %d rows read\n",
        Median(smallTimes), *smallMin, *smallMax, smallRows);
    std::printf("100 attempts, three names of 20 million characters: first screen in %.1f ms median\n",
        Median(hostileTimes));
    std::printf("CPU time of the process: %.1f ms median for %d attempts, %.1f ms for 100\n", Median(bigCpu),
        large, Median(smallCpu));
    std::printf("ratio %.2f (the long names: %.2f); target: under 500 ms for %d attempts\n",
        Median(bigTimes) / Median(smallTimes), Median(hostileTimes) / Median(smallTimes), large);

    if (!PostgresServer::available()) {
        std::printf("PostgreSQL: skipped, its server is not installed\n");
        return 0;
    }
    PostgresServer server;
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "PostgreSQL did not start: %s\n", qPrintable(error));
        return 2;
    }
    // The same students, classes and tests as the SQLite journals, in a database of their own each.
    std::vector<int> sizes {large};
    if (beside)
        sizes.insert(sizes.begin(), middleSize);
    std::vector<double> serverMedians, filterMedians;
    for (const int size : sizes) {
        const QString database = QStringLiteral("journal%1").arg(size);
        if (!FillServer(server, database, size))
            return 2;
        const QString uri = server.uriText(database);
        std::vector<double> serverTimes, serverFilter;
        int serverRows = 0;
        OpenOnceMs(uri, &serverRows, &cpu); // warm-up: the server's caches
        for (int i = 0; i < runs; ++i) {
            serverTimes.push_back(OpenOnceMs(uri, &serverRows, &cpu, &filterMs));
            serverFilter.push_back(filterMs);
        }
        const auto [serverMin, serverMax] = std::minmax_element(serverTimes.begin(), serverTimes.end());
        serverMedians.push_back(Median(serverTimes));
        filterMedians.push_back(Median(serverFilter));
        std::printf("PostgreSQL, %d attempts: first screen in %.1f ms median (%.1f to %.1f), %d rows read; "
                    "ratio to 100 attempts in SQLite %.2f\n",
            size, Median(serverTimes), *serverMin, *serverMax, serverRows,
            Median(serverTimes) / Median(smallTimes));
        std::printf(
            "PostgreSQL, %d attempts: a change of filter to one class at one test in %.1f ms median\n", size,
            Median(serverFilter));
    }
    if (beside)
        std::printf("PostgreSQL: ratio of %d attempts to %d %.2f\n", large, middleSize,
            serverMedians.back() / serverMedians.front());
    if (beside)
        std::printf("PostgreSQL: ratio of a change of filter at %d attempts to %d %.2f\n", large, middleSize,
            filterMedians.back() / filterMedians.front());
    return 0;
}
