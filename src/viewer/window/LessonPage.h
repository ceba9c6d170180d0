#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;

// The page «Урок» of a journal on the school's server: the lessons open now and, live, each PC's attempt in
// them (who, at which question, the server's mark), with buttons to open and close a lesson; and publishing
// a test file for such lessons. Reads and writes through the window's connection.
class LessonPage : public QWidget {
public:
    explicit LessonPage(QWidget *parent = nullptr);

    // The connection of the window's journal by its name.
    void SetConnection(const QString &name) { m_connection = name; }
    // Reads the lessons and their attempts again; false, with the reason on the page, when the server could
    // not be read.
    bool Refresh();

    // Asks for a published test, class, room and minutes, and opens the lesson.
    void AskOpen();
    // Closes the lesson chosen in the table of lessons (the only one, when one is open).
    void CloseChosen();
    // Asks for a test file and publishes it (PublishFile).
    void AskPublish();
    // Reads the file, asks for its title (the file's heading offered) and publishes it; says how it went in
    // a message box.
    void PublishFile(const QString &path);

    QTableWidget *Lessons() const { return m_lessons; }
    QTableWidget *Attempts() const { return m_attempts; }
    QLabel *Note() const { return m_note; }
    QPushButton *OpenButton() const { return m_open; }
    QPushButton *CloseButton() const { return m_close; }

private:
    QSqlDatabase Database() const { return QSqlDatabase::database(m_connection, false); }
    void ShowError(const QString &text);

    QString m_connection;
    QTableWidget *m_lessons;
    QTableWidget *m_attempts;
    QLabel *m_note;
    QPushButton *m_open;
    QPushButton *m_close;
};
