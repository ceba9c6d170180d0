// What the journal adds to the last press of ">>>" on the user-interface thread: the handler (judge, the
// reader reports the end, the journal takes the attempt, the results window is shown and filled) and
// every event it posted, with no journal, with a "sqlite:" journal and with a PostgreSQL journal on a
// private server, in one run. The three kinds take turns in blocks so that the machine's load falls on
// all alike. Prints the median and quantiles of each and the medians' differences to no journal.
//
// Usage: journal_press_bench [PRESSES]   (default 600 per kind)

#include "PostgresServer.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "base/Win1251.h"
#include "startup/JournalHook.h"
#include "toolkit/TApplication.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Kind {
    const char *name;
    QByteArray setting; // TESTMARK_JOURNAL; empty: no journal
    std::vector<double> times;
};

double At(const std::vector<double> &sorted, double q)
{
    return sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1))];
}

} // namespace

int main(int argc, char *argv[])
{
    const int presses = argc > 1 ? std::max(10, std::atoi(argv[1])) : 600;
    constexpr int Block = 50;
    constexpr int WarmUp = 10;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char *qtArgv[] = {argv[0], nullptr};
    QApplication qt(qtArgc, qtArgv);

    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    // Every journal file of the run lies in the temporary folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder.path() + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.path() + QStringLiteral("/config")));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(folder.path() + QStringLiteral("/etc-xdg")));
    {
        const std::string file = ("&Сколько будет 2 + 2?\r\n#1 3\r\n#5 4\r\n#1 5\r\n$\r\n"_ansi).Bytes();
        std::FILE *out = std::fopen(TestFileNames[0], "wb");
        std::fwrite(file.data(), 1, file.size(), out);
        std::fclose(out);
    }

    PostgresServer server;
    QString error;
    if (!server.start(&error) || !server.createDatabase(QStringLiteral("journal"), &error)) {
        std::fprintf(stderr, "PostgreSQL did not start: %s\n", qPrintable(error));
        return 2;
    }
    std::vector<Kind> kinds = {
        {"no journal", {}, {}},
        {"sqlite: journal", QFile::encodeName(QStringLiteral("sqlite:") + folder.path() + "/journal.sqlite"),
            {}},
        {"postgresql journal", server.uriText(QStringLiteral("journal")).toUtf8(), {}},
    };

    {
        TApplication application;
        Application->CreateForm(Form1);
        Application->CreateForm(Form2);
        Application->CreateForm(Form3);
        Form1->Edit1->Text = "Иванов Иван"_ansi;
        Form1->Edit2->Text = "5А"_ansi;
        for (int done = 0; done < presses; done += Block) {
            for (Kind &kind : kinds) {
                if (kind.setting.isEmpty())
                    qunsetenv("TESTMARK_JOURNAL");
                else
                    qputenv("TESTMARK_JOURNAL", kind.setting);
                StartJournal(std::nullopt);
                for (int i = 0; i < Block + WarmUp; ++i) {
                    Form2->Show();
                    QApplication::processEvents();
                    Form2->RadioGroup1->ItemIndex = 1;
                    const auto start = std::chrono::steady_clock::now();
                    Form2->Button1->click(); // the last ">>>": the test has one question
                    QApplication::processEvents();
                    const auto end = std::chrono::steady_clock::now();
                    if (!Form3->isVisible()) {
                        std::fprintf(stderr, "the press did not show the results\n");
                        return 2;
                    }
                    if (i >= WarmUp)
                        kind.times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
                    Form2->hide();
                    Form3->hide();
                }
                CloseJournal();
            }
        }
    }

    std::sort(kinds[0].times.begin(), kinds[0].times.end());
    const double reference = At(kinds[0].times, 0.5);
    int result = 0;
    for (Kind &kind : kinds) {
        std::sort(kind.times.begin(), kind.times.end());
        const double median = At(kind.times, 0.5);
        std::printf("%-19s last press: median %.3f ms, p10 %.3f, p90 %.3f, max %.3f (%zu presses)", kind.name,
            median, At(kind.times, 0.1), At(kind.times, 0.9), kind.times.back(), kind.times.size());
        if (&kind != &kinds[0]) {
            std::printf(", added %+.3f ms (%.2fx)", median - reference, median / reference);
            if (median - reference >= 1.0)
                result = 1;
        }
        std::printf("\n");
    }
    return result;
}
