// One press of ">>>" until the next question is on display: the handler (judge, read the next block,
// refill the radio group), then every event it posted, the options' placement and the repaint included.
// In-process on Qt's offscreen platform, with the real forms and a generated test file of many questions
// of four options each. Prints the median and other quantiles of the single presses.
//
// Usage: next_question_bench [PRESSES]   (default 2000)

#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "base/Win1251.h"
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

int main(int argc, char *argv[])
{
    const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const int warmUp = 50;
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
            for (int option = 0; option < 4; ++option)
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
        QApplication::processEvents();

        std::vector<double> times;
        for (int i = 0; i < presses + warmUp; ++i) {
            const auto start = std::chrono::steady_clock::now();
            Form2->Button1->click();
            QApplication::processEvents();
            const auto end = std::chrono::steady_clock::now();
            if (Form2->RadioGroup1->Items->Count() != 4 || Form3->isVisible()) {
                std::fprintf(stderr, "press %d did not show a question of four options\n", i);
                return 2;
            }
            if (i >= warmUp)
                times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        }
        std::sort(times.begin(), times.end());
        const auto at = [&](double q) { return times[static_cast<std::size_t>(q * (times.size() - 1))]; };
        std::printf("presses: %zu (after %d to warm up), window %dx%d\n", times.size(), warmUp,
            Form2->width(), Form2->height());
        std::printf("press to next question: median %.3f ms, p10 %.3f, p90 %.3f, max %.3f\n", at(0.5),
            at(0.1), at(0.9), times.back());
        result = at(0.5) < 2.0 ? 0 : 1;
    }
    return result;
}
