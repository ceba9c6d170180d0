// Renders the journal viewer for the README, off screen: a lesson of two classes at the sample test, written
// into an SQLite journal through the journal layer's schema, shown by the real window. The answers follow
// a fixed pattern: most students know most answers, and one question draws many to the same wrong option.
// Usage: testmark-journal-screenshots SAMPLE_TEST OUTPUT_FOLDER

#include "viewer/window/JournalWindow.h"
#include "app/Unit2.h"
#include "engine/Scoring.h"
#include "journal/JournalDatabase.h"
#include "toolkit/TApplication.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUuid>
#include <cstdio>
#include <stdexcept>

namespace {

const char *const Students7B[] = {"Абрамова Вера", "Белов Кирилл", "Васильев Никита", "Громова Алиса",
    "Дьячков Егор", "Елисеева Мария", "Жуков Артём", "Зайцева Полина", "Ильин Матвей", "Петрова Анна"};
const char *const Students7A[] = {"Климов Денис", "Лебедева Софья", "Морозов Илья"};

// Whether student s gets question q right, and if not, what they choose: the pattern the picture shows.
int Choice(const TestFileInfo::Question &question, int q, int s)
{
    const int options = static_cast<int>(question.options.size());
    if (options == 0)
        return -1;
    // The third question (q == 2) gives the same wrong option for everyone, two places after the
    // correct one; elsewhere it is one or two places after, by the parity of s. The remainder
    // wraps past the last option.
    const int wrong = (question.correct + 1 + (q == 2 ? 1 : s % 2)) % options;
    // On the third question only every third s is right, so s = 1, 2, 4, 5, 7 and 8 share one
    // wrong option. Elsewhere s = 4, q = 0 gives 28 % 10 = 8, a wrong answer, and s = 3 gives 1, a
    // right one.
    const bool right = q == 2 ? s % 3 == 0 : (s * 7 + q * 3) % 10 < 8;
    return right ? question.correct : wrong;
}

// Writes one finished attempt and its answers. The number s drives the answer pattern and the
// computer's name, so the same s produces the same answers each time.
void Write(QSqlDatabase &db, const TestFileInfo &test, const QString &student, const QString &cls,
    const QDateTime &start, int s)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    int correct = 0;
    QSqlQuery answer(db);
    answer.prepare(QStringLiteral(
        "INSERT INTO answers (attempt_id, number, chosen, correct, \"right\") VALUES (?, ?, ?, ?, ?)"));
    // Answers are collected first because the attempt's row, written before them, already needs
    // the total of right ones.
    std::vector<std::array<int, 3>> answers;
    for (int q = 0; q < static_cast<int>(test.questions.size()); ++q) {
        const int chosen = Choice(test.questions[static_cast<std::size_t>(q)], q, s);
        const int right = chosen == test.questions[static_cast<std::size_t>(q)].correct ? 1 : 0;
        correct += right;
        answers.push_back({chosen, test.questions[static_cast<std::size_t>(q)].correct, right});
    }
    const int count = static_cast<int>(test.questions.size());
    const int percent = ComputePercent(correct, count);
    QSqlQuery attempt(db);
    attempt.prepare(QStringLiteral("INSERT INTO attempts (id, started_at, finished_at, student, \"class\", "
                                   "question_count, correct_count, "
                                   "percent, mark, finished, test_sha256, host, os_user, program_version) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, 'ученик', '1.0')"));
    // The order must match the placeholders above; finished, os_user and program_version are
    // literals in the statement and take no value here. The attempt lasts 540 seconds, and s = 0
    // gives the host PC-01.
    for (const QVariant &value : {QVariant(id), QVariant(start.toString(Qt::ISODate)),
             QVariant(start.addSecs(540).toString(Qt::ISODate)), QVariant(student), QVariant(cls),
             QVariant(count), QVariant(correct), QVariant(percent), QVariant(GradeForPercent(percent)),
             QVariant(test.sha256), QVariant(QStringLiteral("PC-%1").arg(s + 1, 2, 10, QLatin1Char('0')))})
        attempt.addBindValue(value);
    if (!attempt.exec())
        throw std::runtime_error("cannot write an attempt");
    for (std::size_t n = 0; n < answers.size(); ++n) {
        answer.addBindValue(id);
        // Question numbers are stored from 1, while the vector counts from 0.
        answer.addBindValue(static_cast<int>(n) + 1);
        // Each array holds chosen, correct and right, the order of the last three columns.
        for (int value : answers[n])
            answer.addBindValue(value);
        answer.exec();
    }
}

// Handling one event can post others, such as a repaint after a layout, so a single round may
// leave the window half updated.
void Settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void Save(QWidget *window, const QString &path)
{
    // Without this the picture could be taken before the latest change of filter or tab is laid
    // out.
    Settle();
    if (!window->grab().save(path, "PNG"))
        throw std::runtime_error("cannot write " + path.toStdString());
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
}

} // namespace

int main(int argc, char *argv[])
{
    // Wrong usage returns 2, a failure later on returns 1.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SAMPLE_TEST OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    QApplication qt(argc, argv);
    TApplication application;
    // TestCatalog::Read loads the questions into Form2 and reads them back from its controls, so
    // the form must exist before it is called.
    Application->CreateForm(Form2);
    try {
        std::optional<TestFileInfo> test = TestCatalog::Read(argv[1]);
        if (!test)
            throw std::runtime_error("cannot read the sample test");
        TestCatalog catalog;
        // Adds a copy, since the test is still needed to write the attempts.
        catalog.Add(*test);

        // Removes the folder with the journal when it is destroyed. It is declared before the
        // window, so it outlives it.
        QTemporaryDir folder;
        JournalUri uri;
        uri.path = folder.filePath(QStringLiteral("journal.sqlite"));
        {
            // The block ends the life of the QSqlDatabase handle: Qt wants no handle left on a
            // connection when removeDatabase is called.
            QString error;
            QSqlDatabase db = OpenJournalDatabase(uri, QStringLiteral("fill"), &error);
            if (!db.isOpen() || !CreateJournalSchema(db, &error))
                throw std::runtime_error(error.toStdString());
            const QDateTime lesson(QDate(2026, 3, 10), QTime(6, 0), QTimeZone::utc());
            // Students start 40 seconds apart, so the tenth, s = 9, starts at 06:06 UTC.
            int s = 0;
            for (const char *student : Students7B)
                Write(db, *test, QString::fromUtf8(student), QStringLiteral("7Б"), lesson.addSecs(s * 40), s),
                    ++s;
            // Two students of 7Б took the test again after the lesson.
            Write(
                db, *test, QString::fromUtf8(Students7B[1]), QStringLiteral("7Б"), lesson.addSecs(1500), 20);
            // The numbers 20 and 21 lie outside those of the first round, so the repeats follow
            // the pattern at other points and come from PC-21 and PC-22.
            Write(
                db, *test, QString::fromUtf8(Students7B[4]), QStringLiteral("7Б"), lesson.addSecs(1800), 21);
            const QDateTime next(QDate(2026, 3, 11), QTime(7, 0), QTimeZone::utc());
            // Counting on from 30 gives the second class computers of its own, PC-31 to PC-33. It
            // also moves the start: 30 * 40 seconds after 07:00 is 07:20 UTC.
            s = 30;
            for (const char *student : Students7A)
                Write(db, *test, QString::fromUtf8(student), QStringLiteral("7А"), next.addSecs(s * 40), s),
                    ++s;
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fill"));

        JournalWindow window(QStringLiteral("sqlite:") + uri.path, &catalog);
        window.resize(1000, 600);
        window.show();
        window.OpenJournal();
        window.setWindowTitle(QStringLiteral("Журнал результатов"));
        const QString output = QString::fromLocal8Bit(argv[2]);
        Save(&window, output + QStringLiteral("/journal-attempts.png"));
        // The first picture is already saved with no class chosen here; the choice narrows the
        // second one to a single class.
        window.ClassBox()->setCurrentIndex(window.ClassBox()->findText(QStringLiteral("7Б")));
        window.Tabs()->setCurrentIndex(1);
        Save(&window, output + QStringLiteral("/journal-questions.png"));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
