#pragma once

#include "viewer/core/JournalFilter.h"

#include <QSqlDatabase>
#include <QWidget>

class MarksChart;
class QLabel;
class QTableWidget;
class QuestionChart;
class TestCatalog;

// The page "Вопросы": for the test the filter names, one bar per question, the marks, and a row per question
// with how each option was chosen, read from the test file where the catalog has it.
class QuestionsPage : public QWidget {
public:
    explicit QuestionsPage(QWidget *parent = nullptr);

    // Shows the attempts through the filter, or in the note why it cannot. catalog may be null.
    void Show(const QSqlDatabase &db, const JournalFilter &filter, const TestCatalog *catalog);

    QuestionChart *Chart() const { return m_chart; }
    MarksChart *Marks() const { return m_marks; }
    QTableWidget *Table() const { return m_table; }
    QLabel *Note() const { return m_note; }

private:
    // The note alone, the charts and table hidden.
    void ShowNote(const QString &text);

    QLabel *m_note;
    QWidget *m_content;
    QuestionChart *m_chart;
    MarksChart *m_marks;
    QTableWidget *m_table;
};
