/*
 * Builds a modal-style form of a question, a masked field and two buttons, and hands back the
 * typed text through Password(). The buttons only close the dialog with accept or reject.
 */
#include "viewer/window/PasswordDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PasswordDialog::PasswordDialog(const QString &where, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Пароль сервера журнала"));
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(QStringLiteral("Сервер журнала %1 просит пароль учителя.").arg(where), this);
    // The label would otherwise guess the format, and a server name that looks like markup would
    // be rendered as such.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    layout->addWidget(text);
    m_edit = new QLineEdit(this);
    m_edit->setEchoMode(QLineEdit::Password);
    m_edit->setAccessibleName(QStringLiteral("Пароль"));
    layout->addWidget(m_edit);
    auto *hint = new QLabel(
        QStringLiteral("Программа пароль не сохраняет. Чтобы не вводить его каждый раз, запишите "
                       "строку «сервер:порт:база:имя:пароль» в файл ~/.pgpass и закройте его от "
                       "других: chmod 600 ~/.pgpass."),
        this);
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Only the captions change; the standard roles stay, so accepted and rejected still fire.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Подключиться"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Comes last because the height hint depends on the widgets already in the layout.
    resize(460, sizeHint().height());
}

QString PasswordDialog::Password() const
{
    // Reads the field as it stands, also after a cancel, so the dialog's result has to be checked
    // first.
    return m_edit->text();
}
