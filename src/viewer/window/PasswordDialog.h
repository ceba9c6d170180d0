#pragma once

#include <QDialog>

class QLineEdit;

// Asks the teacher for the journal server's password when the server wants one and none is set. The password
// lives in memory for this window only; the dialog says how to keep it in libpq's password file (~/.pgpass,
// %APPDATA%\postgresql\pgpass.conf on Windows), which the teacher does.
class PasswordDialog : public QDialog {
public:
    // where: the journal as the teacher named it, without a password.
    explicit PasswordDialog(const QString &where, QWidget *parent = nullptr);

    QString Password() const;
    QLineEdit *Edit() const { return m_edit; }

private:
    QLineEdit *m_edit;
};
