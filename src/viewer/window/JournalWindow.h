#pragma once

#include "viewer/core/AttemptsModel.h"
#include "viewer/core/JournalAccess.h"
#include "viewer/core/JournalReport.h"
#include "viewer/core/TestCatalog.h"
#include "viewer/core/WorkAnalysis.h"
#include "viewer/window/AttemptsPage.h"
#include "viewer/window/FilterBar.h"
#include "viewer/window/ListPrinter.h"
#include "viewer/window/MessagePage.h"
#include "viewer/window/QuestionsPage.h"

#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class CommandKeys;
class LessonPage;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTimer;

// The teacher's window on the journal: the filter above two pages, the attempts and, for one test, how each
// question went. Whatever keeps the journal from being shown (no setting, no server, no table, a newer
// journal, no attempt yet) is said on a page of its own, with a button to try again. The window holds the
// connection; the pages show what it reads. On the school's server a third page, «Урок», shows its lessons.
class JournalWindow : public QMainWindow {
public:
    // journalUri: the command line's "--journal URI", if given; catalog: the test files at hand.
    JournalWindow(const std::optional<QString> &journalUri, TestCatalog *catalog, QWidget *parent = nullptr);
    ~JournalWindow() override;

    // Where OpenJournal looks for the teacher's setting when none was given: this system's places without the
    // machine's lock, unless a test gives its own.
    void SetPlaces(JournalPlaces places) { m_places = std::move(places); }
    // Where the window keeps, between runs, its size, the questions page's split, the class and test chosen
    // and the basis of the figures: a settings place of the teacher's own (group "viewer"). Restores what is
    // kept there at once; without it the window keeps nothing.
    void SetMemory(const JournalPlaces::Settings &place);
    // Writes what SetMemory restores; the window does it as it closes.
    void Remember() const;
    // Opens the journal anew and shows its attempts, or why they cannot be shown.
    void OpenJournal();
    // Opens this SQLite file as the journal from now on, as "Выбрать файл журнала…" does.
    void OpenJournalFile(const QString &path);
    const JournalState &State() const { return m_state; }

    // The filter as the controls set it.
    JournalFilter Filter() const { return m_filters->Filter(); }
    // A title for the printout and the window's status: what the list holds.
    QString FilterTitle() const { return m_filters->Title(); }
    // The filtered attempts, and with a test chosen the class's figures in a file beside them
    // (CsvExport::FiguresPath). progress: told the rows
    // written every few rows, says false to stop; a stop sets *cancelled.
    bool ExportCsv(const QString &path, QString *error, const std::function<bool(qint64)> &progress = {},
        bool *cancelled = nullptr) const;
    // The students against the questions of the chosen test (AnswerGrid).
    bool ExportGrid(const QString &path, QString *error) const;
    bool SavePdf(const QString &path, QString *error) const;
    // «Анализ работы» of the chosen test on the basis the questions page shows, one page in a PDF file.
    bool SaveAnalysisPdf(const QString &path, QString *error) const;
    // Joins the chosen test and `other` as versions of one test (joined), or takes their join apart, in the
    // journal; the list then shows the attempts of every version of the chosen test. False with the reason.
    bool JoinVersions(const QString &other, bool joined, QString *error);
    // The test box's menu: "Это версия теста…", and for each test joined to the chosen one by hand "Не
    // версия теста …", which takes that join apart.
    QMenu *VersionsMenu(QWidget *parent);
    // Saves the list as the menu does, behind a progress dialog that can cancel it, and says how it went: in
    // the status bar, or in a message box when it failed.
    void SavePdfShowing(const QString &path);
    void ExportCsvShowing(const QString &path);
    // Reads the list again without a word when the journal changed: new attempts come in, the selection and
    // the scroll stay. The window does it every PollInterval while it is shown. When the journal cannot be
    // read, it connects again, and the list says that it is not current until a poll reads it.
    void Poll();
    static constexpr int PollInterval = 5000; // ms

    // For tests and the README's picture.
    AttemptsModel *Model() const { return m_attempts->Model(); }
    QTableView *Table() const { return m_attempts->Table(); }
    QLabel *Message() const { return m_messages->Label(); }
    MessagePage *Messages() const { return m_messages; }
    QComboBox *ClassBox() const { return m_filters->ClassBox(); }
    QComboBox *TestBox() const { return m_filters->TestBox(); }
    QLineEdit *SearchBox() const { return m_filters->SearchBox(); }
    QDateEdit *FromBox() const { return m_filters->FromBox(); }
    QDateEdit *ToBox() const { return m_filters->ToBox(); }
    QTabWidget *Tabs() const { return m_tabs; }
    QuestionChart *Questions() const { return m_questions->Chart(); }
    MarksChart *Marks() const { return m_questions->Marks(); }
    QTableWidget *QuestionTable() const { return m_questions->Table(); }
    QLabel *QuestionNote() const { return m_questions->Note(); }
    AttemptsPage *Attempts() const { return m_attempts; }
    QuestionsPage *QuestionsTab() const { return m_questions; }
    // «Урок»: a tab of a journal on the school's server only.
    LessonPage *Lesson() const { return m_lesson; }
    // Shows the page «Урок», also of a server's journal without an attempt yet; says why not of a file.
    void ShowLesson();
    bool ShowsMessage() const;
    // The menu's commands with their keys.
    QList<QAction *> Commands() const { return m_commands; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildMenus();
    QSqlDatabase Database() const;
    void CloseJournal();
    void ShowMessage(const QString &text);
    void AskJournalFile();
    void ApplyFilter();
    void RefreshQuestions();
    // What the save dialog offers: the kind of file, the class, the test and the day (SaveNames).
    QString DefaultName(const QString &kind, const QString &suffix) const;
    void AskExportCsv();
    void AskExportGrid();
    // Stores the keys of the test files read into the journal where it may, and names the tests.
    void NameTests();
    TestNames TestNamesNow() const;
    std::optional<JournalReport> Report(QString *error) const;
    // The order the list is sorted in, which the print follows.
    AttemptsPass::Order ListOrder() const;
    void AskPrint();
    // The print's job: the report, the tests' names, where to put the reason of a failure, the progress.
    using PrintJob = std::function<ListPrinter::Outcome(
        const JournalReport &, const TestNames &, QString *, const ListPrinter::Progress &)>;
    // Builds the report and names the tests, runs `job` behind the progress dialog titled `title` and shows
    // a failure in a message box; the outcome is left to the caller's word in the status bar.
    ListPrinter::Outcome PrintWith(const QString &title, const PrintJob &job);
    void AskSavePdf();
    std::optional<WorkAnalysis> Analysis(QString *error) const;
    void AskSaveAnalysisPdf();
    // Asks where to save, offering DefaultName(kind, suffix), saves there and says how it went.
    void SaveAs(const QString &title, const QString &kind, const QString &suffix, const QString &types,
        const std::function<bool(const QString &, QString *)> &save);
    void AskPrintAnalysis();
    void AskTestFolder();
    void AskVersionOf();
    void ShowError(const QString &text);
    // Whether the journal is one of the school's server, which serves lessons; said in a box when not.
    bool ServesLessons(bool say);
    bool LessonShown() const;
    // Runs a long job over the list behind a progress dialog that can cancel it, with no poll meanwhile.
    // The job is given what tells the dialog how many rows are done, and says whether to go on.
    void WithProgress(
        const QString &label, const std::function<void(const std::function<bool(qint64)> &)> &job);

    std::optional<QString> m_journalUri;
    std::optional<JournalPlaces::Settings> m_memory;
    JournalPlaces m_places = JournalPlaces::ThisSystem().WithoutLock();
    TestCatalog *m_catalog;
    QString m_connection;
    JournalState m_state;

    QStackedWidget *m_pages;
    FilterBar *m_filters;
    QTabWidget *m_tabs;
    AttemptsPage *m_attempts;
    QuestionsPage *m_questions;
    LessonPage *m_lesson;
    MessagePage *m_messages;
    QList<QAction *> m_commands;
    // The window's keys are its own wherever the focus is in it: a filter box does not take Ctrl+E.
    std::unique_ptr<CommandKeys> m_keys;
    TestNames m_testNames; // as NameTests last named them
    QString m_password; // the server's, as the teacher typed it for this window; never stored
    QTimer *m_poll;
    bool m_busy = false; // a print or an export reads the journal: the connection is theirs
};
