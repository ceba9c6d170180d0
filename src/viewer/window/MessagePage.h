#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The page that says why the journal cannot be shown (no setting, no server, no table, a newer journal, no
// attempt yet), with a button to try again and, where the journal is a file that was not found, one to choose
// the file.
class MessagePage : public QWidget {
    Q_OBJECT
public:
    explicit MessagePage(QWidget *parent = nullptr);

    // offerFile: show "Выбрать файл журнала…" too.
    void Show(const QString &text, bool offerFile = false);
    QLabel *Label() const { return m_message; }
    QPushButton *FileButton() const { return m_file; }

signals:
    // "Открыть журнал снова" was pressed.
    void retry();
    // "Выбрать файл журнала…" was pressed.
    void chooseFile();

private:
    QLabel *m_message;
    QPushButton *m_file;
};
