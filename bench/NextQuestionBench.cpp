// One press of ">>>" until the next question is on display: the handler (judge, read the next block,
// refill the radio group), then every event it posted, the options' placement and the repaint included.
// In-process with the real forms and a generated test file of many questions of four options each, on the
// platform that QT_QPA_PLATFORM names, or offscreen when it names none; on a real X display the test window
// is maximised as usual (bench/run_on_x.sh runs it under Xvfb with a window manager). Prints the
// median and other quantiles of the single presses.
//
// With --alternating the questions have four and two options in turn, so that every press hides two option
// buttons or shows them again.
//
// Usage: next_question_bench [PRESSES] [--alternating]   (default 2000 presses)

#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "base/Win1251.h"
#include "toolkit/TApplication.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char *argv[])
{
    int presses = 2000;
    bool alternating = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--alternating") == 0)
            alternating = true;
        else
            presses = std::max(1, std::atoi(argv[i]));
    }
    const auto optionsOf = [alternating](int question) { return alternating && question % 2 ? 2 : 4; };
    const int warmUp = 50;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char *qtArgv[] = {argv[0], nullptr};
    QApplication qt(qtArgc, qtArgv);

    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    {
        std::string file;
        for (int i = 0; i < presses + warmUp + 10; ++i) {
            file
                += ("&Сколько будет "_ansi).Bytes() + std::to_string(i) + " + " + std::to_string(i) + "?\r\n";
            for (int option = 0; option < optionsOf(i); ++option)
                file += (option == 2 ? "#5 " : "#1 ") + std::to_string(2 * i + option - 2) + "\r\n";
            file += "$\r\n\r\n";
        }
        std::FILE *out = std::fopen(TestFileNames[0], "wb");
        std::fwrite(file.data(), 1, file.size(), out);
        std::fclose(out);
    }

    int result = 0;
    {
        TApplication application;
        Application->CreateForm(Form1);
        Application->CreateForm(Form2);
        Application->CreateForm(Form3);
        Form2->Show();
        // A window manager maximises the window some time after it is mapped; wait until the size settles.
        QSize size;
        for (int still = 0, waited = 0; still < 20 && waited < 400; ++waited) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(5);
            still = Form2->size() == size && Form2->windowHandle()->isExposed() ? still + 1 : 0;
            size = Form2->size();
        }

        std::vector<double> times;
        for (int i = 0; i < presses + warmUp; ++i) {
            const auto start = std::chrono::steady_clock::now();
            Form2->Button1->click();
            QApplication::processEvents();
            const auto end = std::chrono::steady_clock::now();
            if (Form2->RadioGroup1->Items->Count() != optionsOf(i + 1) || Form3->isVisible()) {
                std::fprintf(stderr, "press %d did not show a question of %d options\n", i, optionsOf(i + 1));
                return 2;
            }
            if (i >= warmUp)
                times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        }
        std::sort(times.begin(), times.end());
        const auto at = [&](double q) { return times[static_cast<std::size_t>(q * (times.size() - 1))]; };
        std::printf("platform %s, presses: %zu (after %d to warm up), window %dx%d, options %s\n",
            qPrintable(QGuiApplication::platformName()), times.size(), warmUp, Form2->width(),
            Form2->height(), alternating ? "four and two in turn" : "four");
        std::printf("press to next question: median %.3f ms, p10 %.3f, p90 %.3f, max %.3f\n", at(0.5),
            at(0.1), at(0.9), times.back());
        result = at(0.5) < 2.0 ? 0 : 1;
    }
    return result;
}
