/*
 * Asks for a password in a masked field, with an explanation above and a hint about the password
 * file below. The entry stays in the line edit, and the caller reads it through Password once the
 * dialog has been accepted.
 */
#include "viewer/window/PasswordDialog.h"

#include "journal/JournalPlaces.h"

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
    // Without this the label would guess the format, and a name that looks like markup would not
    // be shown as written.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    layout->addWidget(text);
    m_edit = new QLineEdit(this);
    m_edit->setEchoMode(QLineEdit::Password);
    m_edit->setAccessibleName(QStringLiteral("Пароль"));
    layout->addWidget(m_edit);
    const JournalPlaceNames &names = JournalPlaceNames::ThisSystem();
    QString hintText
        = QStringLiteral("Программа пароль не сохраняет. Чтобы не вводить его каждый раз, запишите "
                         "строку «сервер:порт:база:имя:пароль» в файл %1.")
              .arg(names.passwordFile);
    // The space goes in together with the extra sentence, so the hint has no trailing blank when
    // there is none.
    if (!names.passwordFileGuard.isEmpty())
        hintText += QLatin1Char(' ') + names.passwordFileGuard;
    auto *hint = new QLabel(hintText, this);
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Only the captions change; the buttons keep their roles, which is what makes accepted and
    // rejected fire.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Подключиться"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(460, sizeHint().height());
}

// Returns the text exactly as typed, spaces included. It does so after a cancel too, so the caller
// has to look at the dialog's result first.
QString PasswordDialog::Password() const
{
    return m_edit->text();
}
