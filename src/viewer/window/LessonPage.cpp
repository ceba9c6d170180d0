/*
 * Shows the open lessons and the attempts in them as two tables, and sends the teacher's open,
 * close and publish requests to ServedLessons. Refresh() is where both tables are filled; the
 * constructor leaves them empty, and opening or closing a lesson ends with a Refresh() once the
 * server was asked. The lessons table also holds state: hidden item data keeps the lesson's number
 * for restoring the selection and the room's name for closing. Database() looks the connection up
 * by name at each call without opening it, so SetConnection() must come first and the connection
 * must already be open.
 */
#include "viewer/window/LessonPage.h"

#include "base/FilePath.h"
#include "viewer/core/ServedLessons.h"
#include "viewer/core/ShownText.h"
#include "viewer/window/LessonDialog.h"

#include <QDate>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace {

// Read-only, with whole single rows selected, so that the current row is enough to tell which
// lesson is meant.
QTableWidget *Table(const QStringList &headers, QWidget *parent)
{
    auto *table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// The table owns the item and deletes the one it replaces, along with its item data. A refilled
// cell therefore starts with no Qt::UserRole value left from the previous lesson.
void Put(QTableWidget *table, int row, int column, const QString &text)
{
    table->setItem(row, column, new QTableWidgetItem(text));
}

QString RoomText(const std::optional<QString> &room)
{
    return room ? ShownText::OneLine(*room) : QStringLiteral("вся школа");
}

// Until when, in the teacher's time: the hour today, with the date on another day.
QString UntilText(const QDateTime &endsAt)
{
    // A lesson without an end time has an invalid date here, which is shown as open until it is
    // closed.
    if (!endsAt.isValid())
        return QStringLiteral("до закрытия");
    const QDateTime local = endsAt.toLocalTime();
    return local.date() == QDate::currentDate() ? local.toString(QStringLiteral("HH:mm"))
                                                : local.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

// The server's and the reader's reasons are phrases; a box says them as a sentence.
QString Sentence(QString text)
{
    // Indexing the first character needs a text that has one.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace

LessonPage::LessonPage(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Открытые уроки:"), this));
    m_lessons = Table(
        {QStringLiteral("Тест"), QStringLiteral("Класс"), QStringLiteral("Кабинет"), QStringLiteral("До")},
        this);
    // Room for about four rows and the header; more lessons scroll, and the attempts table, added
    // with stretch, gets the rest of the height.
    m_lessons->setMaximumHeight(m_lessons->verticalHeader()->defaultSectionSize() * 4
        + m_lessons->horizontalHeader()->sizeHint().height() + 4);
    layout->addWidget(m_lessons);
    auto *buttons = new QHBoxLayout;
    m_open = new QPushButton(QStringLiteral("&Открыть урок…"), this);
    connect(m_open, &QPushButton::clicked, this, [this] { AskOpen(); });
    buttons->addWidget(m_open);
    m_close = new QPushButton(QStringLiteral("&Закрыть урок"), this);
    connect(m_close, &QPushButton::clicked, this, [this] { CloseChosen(); });
    buttons->addWidget(m_close);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    m_note = new QLabel(this);
    m_note->setTextFormat(Qt::PlainText); // the server's words, never markup
    m_note->setWordWrap(true);
    layout->addWidget(m_note);
    m_attempts = Table({QStringLiteral("Кабинет"), QStringLiteral("Компьютер"), QStringLiteral("Ученик"),
                           QStringLiteral("Класс"), QStringLiteral("Вопрос"), QStringLiteral("Процент"),
                           QStringLiteral("Оценка")},
        this);
    layout->addWidget(m_attempts, 1);
}

// Both lists are read before a widget is touched, so a failed read changes only the note and
// leaves the tables as last filled.
bool LessonPage::Refresh()
{
    QSqlDatabase db = Database();
    QString error;
    const std::optional<std::vector<ServedLessons::Lesson>> lessons = ServedLessons::OpenLessons(db, &error);
    // Attempts are asked for only when the lessons were read. Testing attempts alone below thus
    // covers both reads, and error keeps the reason of whichever failed.
    const std::optional<std::vector<ServedLessons::LiveAttempt>> attempts
        = lessons ? ServedLessons::Live(db, &error) : std::nullopt;
    if (!attempts) {
        m_note->setText(QStringLiteral("Уроки не прочитаны с сервера: %1").arg(error));
        return false;
    }

    // The lesson chosen stays chosen as the table is filled again.
    const QVariant chosen = m_lessons->currentRow() >= 0 && m_lessons->item(m_lessons->currentRow(), 0)
        ? m_lessons->item(m_lessons->currentRow(), 0)->data(Qt::UserRole)
        : QVariant();
    // Room text by lesson number, gathered while the lessons are listed, because an attempt names
    // only its lesson.
    std::map<qint64, QString> rooms;
    m_lessons->setRowCount(static_cast<int>(lessons->size()));
    for (int row = 0; row < static_cast<int>(lessons->size()); ++row) {
        const ServedLessons::Lesson &lesson = (*lessons)[static_cast<std::size_t>(row)];
        Put(m_lessons, row, 0,
            QStringLiteral("№ %1 «%2»").arg(lesson.number).arg(ShownText::OneLine(lesson.title)));
        // Read back at the next Refresh() to find the chosen lesson again, even if it has moved to
        // another row.
        m_lessons->item(row, 0)->setData(Qt::UserRole, lesson.number);
        Put(m_lessons, row, 1, ShownText::OneLine(lesson.className));
        Put(m_lessons, row, 2, RoomText(lesson.room));
        // CloseChosen() needs the name unaltered, while the cell shows it through OneLine(). For
        // the whole school no data is set, and that absence is what it checks.
        if (lesson.room)
            m_lessons->item(row, 2)->setData(Qt::UserRole, *lesson.room);
        Put(m_lessons, row, 3, UntilText(lesson.endsAt));
        rooms[lesson.number] = RoomText(lesson.room);
        if (chosen.isValid() && chosen.toLongLong() == lesson.number)
            m_lessons->selectRow(row);
    }
    m_close->setEnabled(!lessons->empty());

    const int finished = static_cast<int>(std::count_if(attempts->begin(), attempts->end(),
        [](const ServedLessons::LiveAttempt &attempt) { return attempt.finished; }));
    m_note->setText(lessons->empty()
            ? QStringLiteral("Открытых уроков нет.")
            : QStringLiteral("Учеников на уроке: %1, завершили: %2").arg(attempts->size()).arg(finished));
    m_attempts->setRowCount(static_cast<int>(attempts->size()));
    // An unfinished attempt with 4 of 20 answered shows "5 из 20"; with all 20 answered, min()
    // keeps it at "20 из 20" instead of 21.
    for (int row = 0; row < static_cast<int>(attempts->size()); ++row) {
        const ServedLessons::LiveAttempt &attempt = (*attempts)[static_cast<std::size_t>(row)];
        // The lessons and the attempts come from two separate calls; an attempt whose lesson isn't
        // in the first list gets an empty room, as operator[] adds an empty string for an unknown
        // number.
        Put(m_attempts, row, 0, rooms[attempt.lesson]);
        Put(m_attempts, row, 1, attempt.pc);
        Put(m_attempts, row, 2, ShownText::OneLine(attempt.student));
        Put(m_attempts, row, 3, ShownText::OneLine(attempt.className));
        // The question on screen is the one after those answered.
        Put(m_attempts, row, 4,
            attempt.finished ? QStringLiteral("завершил")
                             : QStringLiteral("%1 из %2")
                                   .arg(std::min(attempt.answered + 1, attempt.questions))
                                   .arg(attempt.questions));
        // Percent and mark are optional, and the cells stay empty until the attempt is finished
        // and the value is there.
        Put(m_attempts, row, 5,
            attempt.finished && attempt.percent ? QStringLiteral("%1 %").arg(*attempt.percent) : QString());
        Put(m_attempts, row, 6,
            attempt.finished && attempt.mark ? QString::number(*attempt.mark) : QString());
    }
    return true;
}

// Tests and rooms are read first, so a server error or an empty list of tests is told before the
// dialog appears.
void LessonPage::AskOpen()
{
    QSqlDatabase db = Database();
    QString error;
    const std::optional<std::vector<ServedLessons::PublishedTest>> tests = ServedLessons::Tests(db, &error);
    const std::optional<QStringList> rooms = tests ? ServedLessons::Rooms(db, &error) : std::nullopt;
    if (!rooms) {
        ShowError(Sentence(error));
        return;
    }
    if (tests->empty()) {
        ShowError(
            QStringLiteral("Опубликованных тестов нет. Опубликуйте тест: Журнал → «Опубликовать тест…»."));
        return;
    }
    LessonDialog dialog(*tests, *rooms, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Even when opening fails, the Refresh() below runs, so the page shows what the server has
    // now.
    if (!ServedLessons::Open(db, QString::number(dialog.TestNumber()), dialog.ClassName(), dialog.Room(),
            dialog.Minutes(), &error))
        ShowError(QStringLiteral("Урок не открыт: %1").arg(error));
    Refresh();
}

void LessonPage::CloseChosen()
{
    int row = m_lessons->currentRow();
    // With a single lesson in the table there is nothing to choose between, so it is taken without
    // a selection; with several, or none, the teacher is asked to select one.
    if (row < 0 && m_lessons->rowCount() == 1)
        row = 0;
    if (row < 0) {
        ShowError(QStringLiteral("Выберите в таблице урок, который закрыть."));
        return;
    }
    // The room's name as the server keeps it; none for the whole school's lesson.
    const QVariant room = m_lessons->item(row, 2)->data(Qt::UserRole);
    QString error;
    QSqlDatabase db = Database();
    // The lesson is named to the server by its room and not by its test's number; nullopt stands
    // for the whole school's lesson.
    const std::optional<int> closed = ServedLessons::Close(
        db, room.isValid() ? std::optional<QString>(room.toString()) : std::nullopt, &error);
    if (!closed)
        ShowError(QStringLiteral("Урок не закрыт: %1").arg(error));
    Refresh();
}

void LessonPage::AskPublish()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Опубликовать тест"), QString(),
        QStringLiteral("Файлы тестов (*.txt);;Все файлы (*)"));
    // The path is empty when the file dialog was cancelled.
    if (!path.isEmpty())
        PublishFile(path);
}

// The file is parsed before the title is asked for, so an unreadable one is reported at once, and
// nothing is sent to the server until the title is confirmed.
void LessonPage::PublishFile(const QString &path)
{
    QString error;
    const std::optional<ServedLessons::Replay> replay = ServedLessons::Read(FilePathFromText(path), &error);
    if (!replay) {
        ShowError(Sentence(error));
        return;
    }
    QInputDialog ask(this);
    ask.setWindowTitle(QStringLiteral("Опубликовать тест"));
    ask.setLabelText(QStringLiteral("Название теста:"));
    ask.setTextValue(replay->heading.left(1000));
    ask.setOkButtonText(QStringLiteral("Опубликовать"));
    ask.setCancelButtonText(QStringLiteral("Отмена"));
    if (ask.exec() != QDialog::Accepted)
        return;
    QSqlDatabase db = Database();
    const std::optional<ServedLessons::Published> published
        = ServedLessons::Publish(db, *replay, ask.textValue().trimmed(), &error);
    if (!published) {
        ShowError(Sentence(error));
        return;
    }
    const QString title = ShownText::OneLine(published->title);
    // A test that was published before is no error: the same box names its number and title, with
    // a different wording.
    QMessageBox box(QMessageBox::Information, window()->windowTitle(),
        published->before ? QStringLiteral("Тест № %1 «%2» уже опубликован").arg(published->number).arg(title)
                          : QStringLiteral("Тест № %1 «%2» опубликован").arg(published->number).arg(title),
        QMessageBox::Ok, this);
    // QMessageBox guesses the format by default, and a title that looks like HTML would be
    // rendered as such.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void LessonPage::ShowError(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, window()->windowTitle(), text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText); // a path or a server's words, never markup
    box.exec();
}
