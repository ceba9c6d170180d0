/*
 * Builds the form for opening a lesson and turns what was entered into values for the caller. The
 * constructor fills the widgets from the tests and rooms it is given, and the getters read those
 * widgets when called, so they are meant to be asked once the dialog was accepted. Class, room and
 * minutes each have a "not set" state that comes back as nullopt.
 */
#include "viewer/window/LessonDialog.h"

#include "viewer/core/ShownText.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

LessonDialog::LessonDialog(
    const std::vector<ServedLessons::PublishedTest> &tests, const QStringList &rooms, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Открыть урок"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);

    // Each entry shows a shortened one-line title but carries the test's number as item data,
    // which TestNumber() returns, so the wording can change freely.
    m_test = new QComboBox(this);
    // The newest first: the test just published is the one a lesson usually opens.
    for (auto test = tests.rbegin(); test != tests.rend(); ++test)
        m_test->addItem(
            QStringLiteral("№ %1 «%2»").arg(test->number).arg(ShownText::OneLine(test->title.left(200))),
            test->number);
    form->addRow(QStringLiteral("&Тест:"), m_test);

    m_class = new QLineEdit(this);
    m_class->setMaxLength(255); // what the server keeps of a lesson's class
    form->addRow(QStringLiteral("&Класс:"), m_class);

    m_room = new QComboBox(this);
    // Added without item data on purpose: Room() takes the missing data for "no room". The rooms
    // below carry their name unaltered as data, since the label may differ from it.
    m_room->addItem(QStringLiteral("вся школа"));
    for (const QString &room : rooms)
        m_room->addItem(ShownText::OneLine(room), room);
    form->addRow(QStringLiteral("&Кабинет:"), m_room);

    m_minutes = new QSpinBox(this);
    m_minutes->setRange(0, 10080);
    // Qt shows this text in place of the number at the minimum of the range, so it stands for 0,
    // which Minutes() returns as nullopt; 45 comes back as 45.
    m_minutes->setSpecialValueText(QStringLiteral("до закрытия"));
    m_minutes->setSuffix(QStringLiteral(" мин"));
    m_minutes->setValue(45);
    form->addRow(QStringLiteral("&Время:"), m_minutes);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_open = buttons->button(QDialogButtonBox::Ok);
    m_open->setText(QStringLiteral("Открыть"));
    // With no tests the box has no current item and TestNumber() would give 0, so the dialog can't
    // be accepted with the button.
    m_open->setEnabled(!tests.empty());
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

qint64 LessonDialog::TestNumber() const
{
    return m_test->currentData().toLongLong();
}

std::optional<QString> LessonDialog::ClassName() const
{
    // Spaces alone count as no class: "  " gives nullopt and " 7А " gives "7А".
    const QString name = m_class->text().trimmed();
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

std::optional<QString> LessonDialog::Room() const
{
    const QVariant room = m_room->currentData();
    return room.isValid() ? std::optional<QString>(room.toString()) : std::nullopt;
}

std::optional<int> LessonDialog::Minutes() const
{
    return m_minutes->value() == 0 ? std::nullopt : std::optional<int>(m_minutes->value());
}
