#pragma once

#include "viewer/core/AttemptsModel.h"
#include "viewer/core/JournalAccess.h"
#include "viewer/window/TestCatalog.h"

#include <QMainWindow>
#include <QStringList>
#include <optional>

class MarksChart;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QTableWidget;
class QuestionChart;

// The teacher's window on the journal: the attempts through a filter, and for one test how each question
// went. Whatever keeps the journal from being shown (no setting, no server, no table, a newer journal, no
// attempt yet) is said in the window itself, with a button to try again.
class JournalWindow : public QMainWindow {
public:
    // journalUri: the command line's "--journal URI", if given; catalog: the test files at hand.
    JournalWindow(const std::optional<QString> &journalUri, TestCatalog *catalog, QWidget *parent = nullptr);
    ~JournalWindow() override;

    // Opens the journal anew and shows its attempts, or why they cannot be shown.
    void OpenJournal();
    const JournalState &State() const { return m_state; }

    // The filter as the controls set it.
    JournalFilter Filter() const;
    // A title for the printout and the window's status: what the list holds.
    QString FilterTitle() const;
    bool ExportCsv(const QString &path, QString *error) const;
    bool SavePdf(const QString &path, QString *error) const;

    // For tests and the README's picture.
    AttemptsModel *Model() const { return m_model; }
    QTableView *Table() const { return m_table; }
    QLabel *Message() const { return m_message; }
    QComboBox *ClassBox() const { return m_classBox; }
    QComboBox *TestBox() const { return m_testBox; }
    QLineEdit *SearchBox() const { return m_search; }
    QDateEdit *FromBox() const { return m_from; }
    QDateEdit *ToBox() const { return m_to; }
    QTabWidget *Tabs() const { return m_tabs; }
    QuestionChart *Questions() const { return m_questionChart; }
    MarksChart *Marks() const { return m_marksChart; }
    QTableWidget *QuestionTable() const { return m_questionTable; }
    QLabel *QuestionNote() const { return m_questionNote; }
    bool ShowsMessage() const;

private:
    void BuildMenus();
    QWidget *BuildFilters();
    QWidget *BuildQuestionsPage();
    void ShowMessage(const QString &text);
    void FillChoices();
    void ApplyFilter();
    void ResetFilter();
    void RefreshQuestions();
    void UpdateStatus();
    void AskExportCsv();
    void AskPrint();
    void AskSavePdf();
    void AskTestFolder();
    QString TestLabel(const QString &sha256) const;

    std::optional<QString> m_journalUri;
    TestCatalog *m_catalog;
    QString m_connection;
    JournalState m_state;
    bool m_filling = false; // the choices are being refilled: no filter runs meanwhile

    QStackedWidget *m_pages;
    QLabel *m_message;
    QPushButton *m_retry;
    QComboBox *m_classBox;
    QComboBox *m_testBox;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QLineEdit *m_search;
    QTabWidget *m_tabs;
    AttemptsModel *m_model;
    QTableView *m_table;
    QLabel *m_status;
    QuestionChart *m_questionChart;
    MarksChart *m_marksChart;
    QTableWidget *m_questionTable;
    QLabel *m_questionNote;
    QWidget *m_questionContent;
};
