#pragma once

#include "viewer/core/ServedLessons.h"

#include <QDialog>
#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// What a lesson opens: a published test, the class, the room (none: the whole school) and its minutes
// (none: until it is closed).
class LessonDialog : public QDialog {
public:
    LessonDialog(const std::vector<ServedLessons::PublishedTest> &tests, const QStringList &rooms,
        QWidget *parent = nullptr);

    qint64 TestNumber() const;
    std::optional<QString> ClassName() const;
    std::optional<QString> Room() const;
    std::optional<int> Minutes() const;

    QComboBox *TestBox() const { return m_test; }
    QLineEdit *ClassEdit() const { return m_class; }
    QComboBox *RoomBox() const { return m_room; }
    QSpinBox *MinutesBox() const { return m_minutes; }
    QPushButton *OpenButton() const { return m_open; }

private:
    QComboBox *m_test;
    QLineEdit *m_class;
    QComboBox *m_room;
    QSpinBox *m_minutes;
    QPushButton *m_open;
};
