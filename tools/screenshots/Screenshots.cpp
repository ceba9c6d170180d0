// Renders the program's three windows for the README, off screen: a student fills in the first window, takes
// the sample test and reaches the results. Every picture is the real window, driven through its controls.
// Usage: testmark-screenshots SAMPLE_TEST OUTPUT_FOLDER

#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "base/Win1251.h"
#include "toolkit/TApplication.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

// Correct answers before the student starts to miss some, so that the results show a mark below 5.
constexpr int AnsweredRight = 8;

void Settle()
{
    // Layouts and placements are posted; a picture taken before they run would show the designed bounds.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void Save(QWidget *window, const QString &path)
{
    Settle();
    if (!window->grab().save(path, "PNG"))
        throw std::runtime_error("cannot write " + path.toStdString());
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
}

void Type(TEdit *edit, const char *utf8)
{
    edit->setFocus();
    edit->selectAll();
    edit->insert(QString::fromUtf8(utf8));
}

void TakeTest(const QString &output)
{
    Type(Form1->Edit1, "Петрова Анна");
    Type(Form1->Edit2, "5Б");
    Save(Form1, output + QStringLiteral("/form1.png"));

    Form1->Button2->click(); // "ОК"
    for (int question = 0; Form2->isVisible() && !Form3->isVisible(); ++question) {
        Settle();
        const int options = Form2->RadioGroup1->Items->Count();
        if (options == 0)
            throw std::runtime_error("a question without options in the sample test");
        const int chosen = question < AnsweredRight ? CorrectIndex : (CorrectIndex + 1) % options;
        Form2->RadioGroup1->Button(chosen)->click();
        if (question == 0)
            Save(Form2, output + QStringLiteral("/form2.png"));
        Form2->Button1->click(); // ">>>"
    }
    Save(Form3, output + QStringLiteral("/form3.png"));
    Form3->close(); // as the close box does: the program ends
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SAMPLE_TEST OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char *qtArgv[] = {argv[0], nullptr};
    QApplication qt(qtArgc, qtArgv);

    const QString sample = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString output = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    QDir().mkpath(output);
    QTemporaryDir folder;
    if (!folder.isValid() || !QFile::copy(sample, folder.filePath(QString::fromUtf8(TestFileNames[0])))) {
        std::fprintf(stderr, "%s: cannot copy %s into a temporary folder\n", argv[0], argv[1]);
        return 1;
    }
    QDir::setCurrent(folder.path());

    int status = 0;
    {
        TApplication application;
        Application->Initialize();
        Application->CreateForm(Form1);
        Application->CreateForm(Form2);
        Application->CreateForm(Form3);
        QTimer::singleShot(0, [&] {
            try {
                TakeTest(output);
            } catch (const std::exception &e) {
                std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
                status = 1;
                Application->Terminate();
            }
        });
        Application->Run();
    }
    return status;
}
