#pragma once

#include "viewer/core/JournalFilter.h"

#include <QDateTime>
#include <QWidget>

class AttemptsModel;
class AttemptDialog;
class QLabel;
class QTableView;
class TestCatalog;

// The page "Попытки": the attempts through the filter, newest first, a page of rows at a time, retakes
// tinted, void ones greyed, with how many there are below. Double-click or Enter on an attempt opens its
// answers; its context menu sets it aside as void or makes it count again.
class AttemptsPage : public QWidget {
    Q_OBJECT
public:
    explicit AttemptsPage(QWidget *parent = nullptr);

    // Runs the list anew through this filter. False when the journal cannot be read (the model's Error).
    bool Show(const JournalFilter &filter);
    // The test files, for the answers' texts; may be null.
    void SetCatalog(const TestCatalog *catalog) { m_catalog = catalog; }

    // Opens the answers of the attempt in this row (not modal for the window's code: it returns at once).
    // Null with the reason shown in the status line when they cannot be read.
    AttemptDialog *ShowAnswers(int row);
    // Asks for the reason and records the ruling on the attempt in this row.
    void AskRuling(int row);
    // Records a ruling on the attempt in this row and reads the list again. False with a Russian reason.
    bool Rule(int row, bool setAside, const QString &reason, QString *error);
    // Reads the list again as the journal grows, quietly: the selection stays on its attempts, and a list
    // scrolled down keeps its first visible attempt at the top. False when the journal cannot be read now.
    bool Reload();
    // Says above the list whether it is current: when a poll could not read the journal, since when it
    // has not been and that the window connects again; nothing once a poll reads it again.
    void SetCurrent(bool current);

    AttemptsModel *Model() const { return m_model; }
    QTableView *Table() const { return m_table; }
    QLabel *Status() const { return m_status; }
    QLabel *Stale() const { return m_stale; }

signals:
    // A ruling changed what counts: the figures elsewhere are due again.
    void ruled();

private:
    void FitColumns();
    void UpdateStatus();
    void ShowMenu(const QPoint &at);

    const TestCatalog *m_catalog = nullptr;
    AttemptsModel *m_model;
    QTableView *m_table;
    QLabel *m_status;
    QLabel *m_stale;
    QDateTime m_staleSince; // when a poll first failed to read the list, until one reads it again
};
