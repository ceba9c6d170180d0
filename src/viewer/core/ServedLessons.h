#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

// The teacher's side of lessons served by the school's server: a test file read into the replay that the
// server keeps and serves without its key, published, and lessons opened and closed; the rooms, which the
// journal's owner keeps. Each call runs one of the setup file's functions with bound values and gives the
// server's refusal, in Russian, in *error.
namespace ServedLessons {

// A test file as the program asks it: its bytes, its question lines, and each block as the display shows
// it (caption and options as hexadecimal Windows-1251 bytes, a caption of null before the file's first
// question line; the block's question lines and correct option), the asked ones in order, the block the
// end cut off (null when none) and what stays on display after the end.
struct Replay {
    QByteArray bytes;
    int questionLines = 0;
    QJsonArray blocks;
    QJsonObject cutOff; // empty when the end cut off no block
    QJsonObject afterEnd;
    QString heading; // the file's heading, else its name: the title when the teacher gives none
};

// Reads the file at `path` with the program's reader. Nothing when it cannot be read, with the reason.
std::optional<Replay> Read(const std::string &path, QString *error);

struct Published {
    qint64 number = 0;
    QString title;
    bool before = false; // the same bytes were published already: the same test
};
std::optional<Published> Publish(
    QSqlDatabase &db, const Replay &replay, const QString &title, QString *error);

// The published tests, one line each: number, title, question lines, when published, SHA-256.
std::optional<QStringList> List(QSqlDatabase &db, QString *error);

// A published test as a lesson's choice: its number and title.
struct PublishedTest {
    qint64 number = 0;
    QString title;
};
std::optional<std::vector<PublishedTest>> Tests(QSqlDatabase &db, QString *error);
// The rooms' names, in order.
std::optional<QStringList> Rooms(QSqlDatabase &db, QString *error);

// A lesson open now.
struct Lesson {
    qint64 number = 0;
    QString title;
    QString className; // empty when none was given
    std::optional<QString> room; // none: the whole school's
    QDateTime endsAt; // invalid: until it is closed
};
std::optional<std::vector<Lesson>> OpenLessons(QSqlDatabase &db, QString *error);

// One attempt of an open lesson as it goes: which PC and student, how far, and the server's verdict.
struct LiveAttempt {
    qint64 lesson = 0;
    QString pc; // the address the server saw; empty through its own socket
    QString student;
    QString className;
    int answered = 0;
    int questions = 0; // the blocks the test asks
    bool finished = false;
    std::optional<int> percent;
    std::optional<int> mark;
};
std::optional<std::vector<LiveAttempt>> Live(QSqlDatabase &db, QString *error);

// A lesson of a published test (its number or its title) for a room, or for the whole school without one;
// minutes empty: until it is closed. Its number.
std::optional<qint64> Open(QSqlDatabase &db, const QString &test, const std::optional<QString> &className,
    const std::optional<QString> &room, std::optional<int> minutes, QString *error);
// Closes the open lesson of the room, of the whole school without one. How many it closed (0 or 1).
std::optional<int> Close(QSqlDatabase &db, const std::optional<QString> &room, QString *error);
// The owner's: a room and its PCs' address ranges ("192.168.1.0/24", "10.0.5.17"), made or replaced.
bool SetRoom(QSqlDatabase &db, const QString &name, const QStringList &addresses, QString *error);

} // namespace ServedLessons
