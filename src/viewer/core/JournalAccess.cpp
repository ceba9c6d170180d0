/*
 * Finds the journal, opens it and tells in a JournalState whether it can be shown, or which
 * obstacle came first. Open picks the place from the argument and the settings, OpenUri connects,
 * and Probe examines the connection; each hands on to the next and returns at the first obstacle
 * with a Russian message. Probe goes from the schema version to the tables' columns and the role's
 * rights, and last to whether a row exists, so a later check may count on the earlier ones.
 */
#include "viewer/core/JournalAccess.h"

#include "journal/JournalDatabase.h"
#include "journal/JournalSettings.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace JournalAccess {

namespace {

// The place comes before the message here, though JournalState holds them the other way round. The
// uri stays unset; Open fills it in.
JournalState State(JournalState::Kind kind, const QString &where, const QString &message = {})
{
    return {kind, message, where, std::nullopt};
}

// Reads no row: fails when the table or one of the columns is missing or the role may not read it.
QString TableProblem(
    const QSqlDatabase &db, const QString &table, const QString &columns, bool *denied = nullptr)
{
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0").arg(columns, table)))
        return {};
    // 42501 is PostgreSQL's code, so an SQLite failure leaves this false; on success the flag is
    // not written, and the caller must set it beforehand.
    if (denied)
        *denied = query.lastError().nativeErrorCode() == QLatin1String("42501"); // insufficient privilege
    // An empty string means success to the caller, so a failure without words still gets a text.
    const QString reason = query.lastError().text().trimmed();
    return reason.isEmpty() ? QStringLiteral("неизвестная ошибка базы данных") : reason;
}

} // namespace

JournalState Open(
    const std::optional<QString> &journalUri, const QString &connectionName, const JournalPlaces &places)
{
    // The machine's lock keeps where the class PC's program writes; the teacher's view only reads, and
    // takes the teacher's own setting even on a locked PC.
    const JournalChoice choice = ResolveJournal(journalUri, places);
    if (!choice.error.isEmpty())
        return State(JournalState::BadSetting, {}, choice.error);
    const JournalPlaceNames &names = JournalPlaceNames::ThisSystem();
    if (!choice.uri)
        return State(JournalState::NotSet, {},
            QStringLiteral("Журнал не задан. Укажите его параметром --journal URI, переменной окружения "
                           "TESTMARK_JOURNAL или как %1, например: --journal sqlite:%2")
                .arg(names.setting, names.exampleFile));
    JournalState state = OpenUri(*choice.uri, connectionName);
    // Set for failures too, so that the caller knows which journal was tried.
    state.uri = choice.uri;
    return state;
}

JournalState OpenUri(const JournalUri &uri, const QString &connectionName)
{
    const JournalPlaceNames &names = JournalPlaceNames::ThisSystem();
    const QString where = uri.Display();
    // SQLite by default creates an absent file when opening it, so a mistyped path is caught
    // before the open; isFile turns away a folder as well.
    if (uri.kind == JournalUri::Kind::Sqlite && !QFileInfo(uri.path).isFile())
        return State(JournalState::CannotOpen, where,
            QStringLiteral("Файл журнала «%1» не найден. Проверьте путь в настройке журнала.").arg(uri.path));
    QString error;
    const QSqlDatabase db = OpenJournalDatabase(uri, connectionName, &error);
    if (!db.isOpen()) {
        // libpq's own words for a server that wants a password when none was given.
        if (uri.kind == JournalUri::Kind::Postgresql && uri.password.isEmpty()
            && error.contains(QLatin1String("no password supplied")))
            return State(JournalState::NeedsPassword, where,
                QStringLiteral("Сервер журнала %1 просит пароль учителя, а он не задан. Его можно указать в "
                               "файле %2 или в переменной окружения PGPASSWORD.%3")
                    .arg(where, names.passwordFile,
                        names.passwordFileGuard.isEmpty() ? QString()
                                                          : QLatin1Char(' ') + names.passwordFileGuard));
        if (uri.kind == JournalUri::Kind::Postgresql)
            return State(JournalState::CannotOpen, where,
                QStringLiteral(
                    "Не удалось подключиться к серверу журнала %1. Проверьте, что сервер запущен и "
                    "доступен с этого компьютера и что имя и пароль учителя верны. Ответ сервера: %2")
                    .arg(where, error));
        // Both texts go into one arg call, which fills the places at once: a %2 inside the path is
        // not taken for a place of the message.
        return State(JournalState::CannotOpen, where,
            QStringLiteral("Не удалось открыть файл журнала «%1»: %2").arg(uri.path, error));
    }
    return Probe(db, where);
}

JournalState Probe(const QSqlDatabase &db, const QString &where)
{
    // Copies of a QSqlDatabase share one connection, so this non-const one still reads the journal
    // passed in.
    QSqlDatabase connection = db;
    const int version = JournalSchemaVersion(connection);
    // Checked before the tables, since a newer journal may have other columns and would otherwise
    // be reported as lacking a table. An equal or older version goes on.
    if (version > CurrentJournalVersion)
        return State(JournalState::Newer, where,
            QStringLiteral("Журнал %1 записан более новой версией testmark (версия журнала %2, эта программа "
                           "читает версию %3). Обновите testmark на этом компьютере, чтобы увидеть его.")
                .arg(where)
                .arg(version)
                .arg(CurrentJournalVersion));
    bool denied = false;
    const QString attempts = TableProblem(db, QStringLiteral("attempts"),
        QStringLiteral("id, started_at, student, \"class\", question_count, correct_count, percent, mark, "
                       "finished, test_sha256, host"),
        &denied);
    // The role of the class PCs may only hand attempts in: a teacher's viewer set up like a class PC.
    if (denied)
        return State(JournalState::MissingTable, where,
            QStringLiteral("Журнал %1 нельзя читать с этими правами: журнал читает роль учителя "
                           "(testmark_teacher), а подключение идёт под ролью «%2», как у компьютеров класса. "
                           "Откройте журнал с ролью учителя: testmark-journal --journal "
                           "postgresql://testmark_teacher@сервер/база, или укажите её в настройке журнала "
                           "на этом компьютере.")
                .arg(where, db.userName().isEmpty() ? QStringLiteral("по умолчанию") : db.userName()));
    // No flag is passed here: a refusal on answers alone ends in the general message below, with
    // the database's own words.
    const QString answers = TableProblem(
        db, QStringLiteral("answers"), QStringLiteral("attempt_id, number, chosen, \"correct\", \"right\""));
    // Both tables must fail and the version be 0 to say there is no journal; with version 1 and
    // both gone, it is an unreadable journal instead.
    if (!attempts.isEmpty() && !answers.isEmpty() && version == 0)
        return State(JournalState::NoJournal, where,
            QStringLiteral("В базе %1 нет журнала результатов: нет таблиц attempts и answers. Их создаёт "
                           "программа testmark при первой попытке с включённым журналом.")
                .arg(where));
    if (!attempts.isEmpty() || !answers.isEmpty()) {
        // With both failing, attempts is the one named.
        const bool first = !attempts.isEmpty();
        return State(JournalState::MissingTable, where,
            QStringLiteral("Журнал %1 не читается: таблицы «%2» нет, в ней не хватает столбцов или её нельзя "
                           "читать с этими правами. Ответ базы: %3")
                .arg(where, first ? QStringLiteral("attempts") : QStringLiteral("answers"),
                    first ? attempts : answers));
    }
    // The column checks read no rows, so trouble in reading one shows first here; one row is
    // enough to tell an empty journal.
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT 1 FROM attempts LIMIT 1")))
        return State(JournalState::MissingTable, where,
            QStringLiteral("Журнал %1 не читается: %2").arg(where, query.lastError().text().trimmed()));
    if (!query.next())
        return State(JournalState::Empty, where,
            QStringLiteral(
                "В журнале %1 пока нет ни одной попытки. Они появятся здесь, когда ученики пройдут "
                "тест с включённым журналом.")
                .arg(where));
    return State(JournalState::Ready, where);
}

} // namespace JournalAccess
