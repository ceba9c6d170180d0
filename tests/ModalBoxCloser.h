#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <vector>

// Closes every modal box that opens while it lives, and keeps the texts the boxes showed.
class ModalBoxCloser {
public:
    ModalBoxCloser()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                Texts.push_back(box->text());
                Titles.push_back(box->windowTitle());
                Icons.push_back(box->icon());
                box->accept();
            }
        });
        m_timer.start(5);
    }

    std::vector<QString> Texts;
    std::vector<QString> Titles;
    std::vector<QMessageBox::Icon> Icons;

private:
    QTimer m_timer;
};
