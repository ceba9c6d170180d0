// Renders the journal viewer for the README, off screen: a lesson of two classes at the sample test, written
// into an SQLite journal by the journal layer's own schema and insert, shown by the real window. The answers
// follow a fixed pattern: most students know most answers, and one question draws many to the same wrong
// option. One student broke off, one retake was typed with a double space, and one attempt is void.
// Usage: testmark-journal-screenshots SAMPLE_TEST OUTPUT_FOLDER

#include "engine/Scoring.h"
#include "journal/JournalDatabase.h"
#include "journal/JournalRows.h"
#include "viewer/core/Rulings.h"
#include "viewer/core/TestCatalog.h"
#include "viewer/window/AttemptDialog.h"
#include "viewer/window/AttemptsPage.h"
#include "viewer/window/JournalWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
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
    const int wrong = (question.correct + 1 + (q == 2 ? 1 : s % 2)) % options;
    const bool right = q == 2 ? s % 3 == 0 : (s * 7 + q * 3) % 10 < 8;
    return right ? question.correct : wrong;
}

// One attempt, written as a PC writes it; its id.
// questions: how many the attempt reached; fewer than the test's for one broken off.
QString Write(QSqlDatabase &db, const TestFileInfo &test, const QString &student, const QString &cls,
    const QDateTime &start, int s, int questions = -1)
{
    const int asked = questions < 0 ? static_cast<int>(test.questions.size()) : questions;
    JournalAttempt attempt;
    attempt.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    attempt.startedAt = start.toString(Qt::ISODate);
    attempt.finishedAt = start.addSecs(540).toString(Qt::ISODate);
    attempt.student = student;
    attempt.className = cls;
    for (int q = 0; q < asked; ++q) {
        const TestFileInfo::Question &question = test.questions[static_cast<std::size_t>(q)];
        const int chosen = Choice(question, q, s);
        attempt.answers.append({q + 1, chosen, question.correct, chosen == question.correct});
        attempt.correctCount += chosen == question.correct ? 1 : 0;
    }
    attempt.questionCount = asked;
    attempt.percent = ComputePercent(attempt.correctCount, attempt.questionCount);
    attempt.mark = GradeForPercent(*attempt.percent);
    attempt.finished = asked == static_cast<int>(test.questions.size());
    attempt.testSha256 = test.sha256;
    attempt.host = QStringLiteral("PC-%1").arg(s + 1, 2, 10, QLatin1Char('0'));
    attempt.osUser = QStringLiteral("ученик");
    attempt.programVersion = QStringLiteral("1.0");
    QString error;
    if (!JournalRows::Insert(db, attempt, &error))
        throw std::runtime_error("cannot write an attempt: " + error.toStdString());
    // The test's questions as a PC of this version counts them when the attempt starts.
    QSqlQuery count(db);
    count.prepare(QStringLiteral("UPDATE attempts SET test_questions = ? WHERE id = ?"));
    count.addBindValue(test.questionLines);
    count.addBindValue(attempt.id);
    if (!count.exec())
        throw std::runtime_error("cannot count the test's questions");
    return attempt.id;
}

void Settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void Save(QWidget *window, const QString &path)
{
    Settle();
    if (!window->grab().save(path, "PNG"))
        throw std::runtime_error("cannot write " + path.toStdString());
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SAMPLE_TEST OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    QApplication qt(argc, argv);
    try {
        std::optional<TestFileInfo> test = TestCatalog::Read(argv[1]);
        if (!test)
            throw std::runtime_error("cannot read the sample test");
        TestCatalog catalog;
        catalog.Add(*test);

        QTemporaryDir folder;
        JournalUri uri;
        uri.path = folder.filePath(QStringLiteral("journal.sqlite"));
        {
            QString error;
            QSqlDatabase db = OpenJournalDatabase(uri, QStringLiteral("fill"), &error);
            if (!db.isOpen() || !CreateJournalSchema(db, &error))
                throw std::runtime_error(error.toStdString());
            const QDateTime lesson(QDate(2026, 3, 10), QTime(6, 0), QTimeZone::utc());
            int s = 0;
            for (const char *student : Students7B)
                Write(db, *test, QString::fromUtf8(student), QStringLiteral("7Б"), lesson.addSecs(s * 40), s),
                    ++s;
            // Two students of 7Б took the test again after the lesson, one typing a double space.
            Write(
                db, *test, QString::fromUtf8(Students7B[1]), QStringLiteral("7Б"), lesson.addSecs(1500), 20);
            Write(db, *test, QStringLiteral("Дьячков  Егор"), QStringLiteral("7б"), lesson.addSecs(1800), 21);
            // One broke off at the fifth question.
            Write(db, *test, QStringLiteral("Юдин Олег"), QStringLiteral("7Б"), lesson.addSecs(700), 22, 5);
            const QDateTime next(QDate(2026, 3, 11), QTime(7, 0), QTimeZone::utc());
            s = 30;
            QString mistaken;
            for (const char *student : Students7A)
                mistaken = Write(
                    db, *test, QString::fromUtf8(student), QStringLiteral("7А"), next.addSecs(s * 40), s),
                ++s;
            if (!Rulings::Record(db, mistaken, true, QStringLiteral("тест запущен по ошибке"), &error))
                throw std::runtime_error(error.toStdString());
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fill"));

        JournalWindow window(QStringLiteral("sqlite:") + uri.path, &catalog);
        window.resize(1100, 640);
        window.show();
        window.OpenJournal();
        window.setWindowTitle(QStringLiteral("Журнал результатов"));
        const QString output = QString::fromLocal8Bit(argv[2]);
        Save(&window, output + QStringLiteral("/journal-attempts.png"));
        window.ClassBox()->setCurrentIndex(window.ClassBox()->findText(QStringLiteral("7Б")));
        window.Tabs()->setCurrentIndex(1);
        Save(&window, output + QStringLiteral("/journal-questions.png"));
        // One attempt in detail, as a double-click opens it.
        window.Tabs()->setCurrentIndex(0);
        Settle();
        AttemptDialog *answers = window.Attempts()->ShowAnswers(0);
        if (!answers)
            throw std::runtime_error("cannot open an attempt's answers");
        answers->resize(900, 440);
        Save(answers, output + QStringLiteral("/journal-answers.png"));
        answers->reject();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
