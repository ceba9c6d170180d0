#pragma once

#include "viewer/core/ClassFigures.h"
#include "viewer/core/JournalFilter.h"

#include <QSqlDatabase>
#include <QWidget>

class MarksChart;
class QComboBox;
class QLabel;
class QSplitter;
class QTableWidget;
class QuestionChart;
class TestCatalog;

// The page "Вопросы": for the test the filter names, the class's figures (on each student's first, last or
// best attempt, as the teacher chooses), one bar per question and a row per question with how each option was
// chosen over the same attempts, the students' marks, the texts read from the test file where the catalog has
// it. The charts' titles say the basis.
class QuestionsPage : public QWidget {
public:
    explicit QuestionsPage(QWidget *parent = nullptr);

    // Shows the attempts through the filter, or in the note why it cannot. catalog may be null.
    void Show(const QSqlDatabase &db, const JournalFilter &filter, const TestCatalog *catalog);

    // What the class's figures are counted on; the printout and the CSV file count the same.
    ClassFigures::Basis Basis() const;
    void SetBasis(ClassFigures::Basis basis);

    QuestionChart *Chart() const { return m_chart; }
    QLabel *Figures() const { return m_figures; }
    QComboBox *BasisBox() const { return m_basis; }
    MarksChart *Marks() const { return m_marks; }
    QTableWidget *Table() const { return m_table; }
    QLabel *Note() const { return m_note; }
    // The questions that do not tell the strong students from the weak; hidden when there is none.
    QLabel *Power() const { return m_power; }
    // Who of the chosen class's list wrote; hidden without a class or its list.
    QLabel *Roster() const { return m_roster; }
    QSplitter *Splitter() const { return m_splitter; }

private:
    // The note alone, the charts and table hidden.
    void ShowNote(const QString &text);

    QLabel *m_note;
    QWidget *m_content;
    QComboBox *m_basis;
    QLabel *m_figures;
    // What was shown last, for showing it again on another basis.
    QSqlDatabase m_db;
    JournalFilter m_filter;
    const TestCatalog *m_catalog = nullptr;
    QSplitter *m_splitter;
    QuestionChart *m_chart;
    QLabel *m_chartTitle;
    MarksChart *m_marks;
    QTableWidget *m_table;
    QLabel *m_power;
    QLabel *m_roster;
};
