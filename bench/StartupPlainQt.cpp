// Start-up variant 2: the least a Qt program can do to show the same first window: two line edits and
// two buttons built directly, no layouts read, ended at the window's exposure by FirstExpose.

#include "FirstExpose.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

int main(int, char *argv[])
{
    static int qtArgc = 1;
    static char *qtArgv[] = {argv[0], nullptr};
    QApplication qt(qtArgc, qtArgv);
    FirstExpose exit;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Даные об учащемся"));
    window.resize(401, 132);
    auto *name = new QLineEdit(QStringLiteral("Введите фамилию и  имя"), &window);
    name->setGeometry(16, 16, 369, 21);
    auto *group = new QLineEdit(QStringLiteral("Класс"), &window);
    group->setGeometry(16, 48, 121, 21);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), &window);
    cancel->setGeometry(224, 96, 75, 25);
    auto *ok = new QPushButton(QStringLiteral("ОК"), &window);
    ok->setGeometry(312, 96, 75, 25);
    window.show();
    return QApplication::exec();
}
