#pragma once

#include "viewer/core/AttemptAnswers.h"
#include "viewer/core/AttemptRow.h"
#include "viewer/core/TestFileInfo.h"

#include <QDialog>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

// One attempt in detail, opened from the attempts list: who, when, the outcome, the teacher's ruling, and
// every answer with the question, the option chosen, the correct one and whether it counted, from the test
// file when it is at hand. Its button to set the attempt aside (or make it count again) closes it with
// RulingWanted.
class AttemptDialog : public QDialog {
    Q_OBJECT
public:
    enum Result { RulingWanted = 2 };

    // file: the attempt's test file, or null; judge: what judged the answers (AttemptAnswers::JudgeAnswers).
    AttemptDialog(const AttemptRow &attempt, const std::vector<AttemptAnswers::Answer> &answers,
        const TestFileInfo *file, AttemptAnswers::Judge judge = AttemptAnswers::Judge::Journal,
        QWidget *parent = nullptr);

    QLabel *Summary() const { return m_summary; }
    QTableWidget *Table() const { return m_table; }
    QPushButton *RulingButton() const { return m_ruling; }

    // The lines above the answers, as the summary shows them.
    static QString SummaryText(const AttemptRow &attempt, const std::vector<AttemptAnswers::Answer> &answers,
        const TestFileInfo *file, AttemptAnswers::Judge judge = AttemptAnswers::Judge::Journal);

private:
    QLabel *m_summary;
    QTableWidget *m_table;
    QPushButton *m_ruling;
};
