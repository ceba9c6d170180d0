#pragma once

#include "journal/Journal.h"

#include <QPointer>
#include <QString>

class QLabel;
class QWidget;

// The one line the journal adds to the results window: below the pie, in the window's own font, where the
// result of the attempt shown there was saved. The window's stored layout stays as it is; the line is made
// the first time a result is shown with a journal running.
class ResultsJournalLine {
public:
    // The results window now shows `attemptId`: the line is there and empty until the journal's word on it.
    void Show(QWidget *resultsWindow, const QString &attemptId);
    // The journal's word on where an attempt was saved; a word on any other than the one shown is left out.
    void Saved(const QString &attemptId, Journal::Saved where, const QString &detail);

private:
    QPointer<QLabel> m_label;
    QString m_shownAttempt;
};
