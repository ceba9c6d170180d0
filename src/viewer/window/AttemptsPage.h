#pragma once

#include "viewer/core/JournalFilter.h"

#include <QWidget>

class AttemptsModel;
class QLabel;
class QTableView;

// The page "Попытки": the attempts through the filter, newest first, a page of rows at a time, retakes
// tinted, with how many there are below.
class AttemptsPage : public QWidget {
public:
    explicit AttemptsPage(QWidget *parent = nullptr);

    // Runs the list anew through this filter. False when the journal cannot be read (the model's Error).
    bool Show(const JournalFilter &filter);

    AttemptsModel *Model() const { return m_model; }
    QTableView *Table() const { return m_table; }

private:
    void UpdateStatus();

    AttemptsModel *m_model;
    QTableView *m_table;
    QLabel *m_status;
};
