// "Сохранить в PDF" of a large journal: the whole list of 100,000 attempts (ten answers each) into a PDF
// file, in-process, against reading the same rows alone (the query that the print runs) in the same run.
// Prints the medians, their ratio, how many progress reports the print gave and the longest time between two
// (what a window would wait for its events), the pages and size of the file, and the process's peak memory.
// Then one test's attempts (a fifth of the journal) as the window prints them, with the class's figures and
// the questions: the report is built first, so the first wait is counted from the start of the save.
//
// Usage: journal_print_bench [RUNS] [ATTEMPTS]   (defaults 3 and 100000)
// Without DISPLAY or WAYLAND_DISPLAY it runs on Qt's offscreen platform.

#include "JournalFill.h"
#include "viewer/core/AttemptsPass.h"
#include "viewer/core/JournalReport.h"
#include "viewer/window/ListPrinter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double PeakMb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
        && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int attempts = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100000;

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("big.sqlite"));
    QElapsedTimer filling;
    filling.start();
    Fill(path, attempts);
    std::printf(
        "journal written in %.1f s; peak memory so far %.0f MB\n", filling.elapsed() / 1000.0, PeakMb());

    JournalUri uri;
    uri.path = path;
    QString error;
    QSqlDatabase db = OpenJournalDatabase(uri, QStringLiteral("bench"), &error);
    if (!db.isOpen()) {
        std::fprintf(stderr, "cannot open the journal: %s\n", qPrintable(error));
        return 2;
    }
    const QString pdf = folder.filePath(QStringLiteral("журнал.pdf"));
    std::vector<double> printTimes, readTimes;
    double longestGap = 0;
    qint64 reports = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        qint64 rows = 0;
        if (!AttemptsPass::ForEach(
                db, {}, [&rows](const AttemptRow &) { ++rows; }, &error)) {
            std::fprintf(stderr, "cannot read the journal: %s\n", qPrintable(error));
            return 2;
        }
        readTimes.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);

        reports = 0;
        QElapsedTimer gap;
        timer.start();
        gap.start();
        const ListPrinter::Outcome outcome = ListPrinter::SavePdf(
            pdf, db, {}, QStringLiteral("Журнал результатов: все попытки"), &error, [&](qint64) {
                longestGap = std::max(longestGap, static_cast<double>(gap.nsecsElapsed()) / 1e6);
                gap.start();
                ++reports;
                return true;
            });
        printTimes.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (outcome != ListPrinter::Outcome::Done) {
            std::fprintf(stderr, "the PDF was not written: %s\n", qPrintable(error));
            return 2;
        }
    }
    QFile file(pdf);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    file.close();

    // One test, as "Сохранить в PDF" of the window saves it: its report, then the list.
    JournalFilter oneTest;
    oneTest.testSha256 = QStringLiteral("test0");
    std::vector<double> testTimes, reportTimes;
    double testGap = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer, gap;
        timer.start();
        gap.start();
        const std::optional<JournalReport> report
            = JournalReport::Build(db, oneTest, ClassFigures::Basis::Last, TestNames(), nullptr, &error);
        reportTimes.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (!report) {
            std::fprintf(stderr, "no report: %s\n", qPrintable(error));
            return 2;
        }
        const ListPrinter::Outcome outcome
            = ListPrinter::SavePdf(pdf, db, oneTest, *report, TestNames(), &error, [&](qint64) {
                  testGap = std::max(testGap, static_cast<double>(gap.nsecsElapsed()) / 1e6);
                  gap.start();
                  return true;
              });
        testTimes.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (outcome != ListPrinter::Outcome::Done) {
            std::fprintf(stderr, "the PDF was not written: %s\n", qPrintable(error));
            return 2;
        }
    }
    std::printf("%d attempts: PDF in %.1f s median, reading the rows alone %.2f s; ratio %.1f\n", attempts,
        Median(printTimes) / 1000.0, Median(readTimes) / 1000.0, Median(printTimes) / Median(readTimes));
    std::printf("progress told %lld times, at most %.0f ms apart; %lld pages, %.1f MB\n",
        static_cast<long long>(reports), longestGap, static_cast<long long>(bytes.count("/Type /Page\n")),
        static_cast<double>(bytes.size()) / 1e6);
    std::printf("one test, %d attempts with its figures and questions: PDF in %.1f s median, the report "
                "%.0f ms of it; at most %.0f ms apart, the report included\n",
        (attempts + 4) / 5, Median(testTimes) / 1000.0, Median(reportTimes), testGap);
    std::printf("peak memory of the process %.0f MB; targets: under 60 s, under 300 MB, no gap over 250 ms\n",
        PeakMb());
    return 0;
}
