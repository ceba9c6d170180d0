#pragma once

#include "viewer/core/AttemptRow.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// Asks the teacher why an attempt is set aside (a reason is needed) or made to count again (a reason may
// be given). The journal keeps the ruling for good, with the teacher's account and the time.
class RulingDialog : public QDialog {
    Q_OBJECT
public:
    RulingDialog(const AttemptRow &attempt, bool setAside, QWidget *parent = nullptr);

    QString Reason() const;
    QPlainTextEdit *ReasonBox() const { return m_reason; }
    QPushButton *OkButton() const { return m_ok; }

private:
    void Check();

    bool m_setAside;
    QPlainTextEdit *m_reason;
    QPushButton *m_ok;
};
