#pragma once

#include <QWidget>

class QLabel;

// The page that says why the journal cannot be shown (no setting, no server, no table, a newer journal, no
// attempt yet), with a button to try again.
class MessagePage : public QWidget {
    Q_OBJECT
public:
    explicit MessagePage(QWidget *parent = nullptr);

    void Show(const QString &text);
    QLabel *Label() const { return m_message; }

signals:
    // "Открыть журнал снова" was pressed.
    void retry();

private:
    QLabel *m_message;
};
