/*
 * Turns the text of a journal setting into a JournalUri and back into text fit for messages. Parse
 * picks the branch by an exact, case-sensitive prefix: the SQLite path is taken as written, while
 * a PostgreSQL address goes through QUrl and is checked part by part. Each refusal leaves through
 * Fail, so a caller gets either a complete value or none with a reason. Parsing neither opens the
 * file nor contacts the server.
 */
#include "JournalUri.h"

#include <QUrl>
#include <QUrlQuery>

namespace {

const QString SqlitePrefix = QStringLiteral("sqlite:");
const QString PostgresqlPrefix = QStringLiteral("postgresql://");

std::optional<JournalUri> Fail(QString *error, const QString &reason)
{
    // A caller that needs no reason may pass null.
    if (error)
        *error = reason;
    return std::nullopt;
}

std::optional<JournalUri> ParsePostgresql(const QString &text, QString *error)
{
    // QUrl in strict mode rejects what libpq would misread; the port and the percent-decoding come from it.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return Fail(error, QStringLiteral("адрес базы PostgreSQL записан с ошибкой"));
    JournalUri uri;
    uri.kind = JournalUri::Kind::Postgresql;
    uri.user = url.userName(QUrl::FullyDecoded);
    uri.password = url.password(QUrl::FullyDecoded);
    uri.host = url.host(QUrl::FullyDecoded);
    // QUrl reports a missing port as -1, so 0 here was written out in the address.
    if (url.port() == 0)
        return Fail(error, QStringLiteral("в адресе базы PostgreSQL неверный номер порта"));
    uri.port = url.port(-1);
    if (!url.fragment().isNull())
        return Fail(error, QStringLiteral("в адресе базы PostgreSQL лишний знак «#»"));
    QString database = url.path(QUrl::FullyDecoded);
    // The path is already decoded, so "/marks" passes, while "/", "/a/b" and "/a%2Fb" are refused.
    if (!database.startsWith(QLatin1Char('/')) || database.size() < 2
        || database.indexOf(QLatin1Char('/'), 1) >= 0)
        return Fail(error, QStringLiteral("в адресе базы PostgreSQL не указано имя базы данных"));
    uri.database = database.mid(1);

    if (url.hasQuery()) {
        const QUrlQuery query(url);
        for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
            // The message names only the key, leaving its value out of the error box.
            if (key != QLatin1String("host"))
                return Fail(
                    error, QStringLiteral("в адресе базы PostgreSQL неизвестный параметр «%1»").arg(key));
            if (!value.startsWith(QLatin1Char('/')))
                return Fail(error,
                    QStringLiteral("параметр host= в адресе базы PostgreSQL должен быть полным путём "
                                   "к папке сокета"));
            // When host= is repeated, the last one stays.
            uri.socketDir = value;
        }
    }
    if (uri.host.isEmpty() && uri.socketDir.isEmpty())
        return Fail(error, QStringLiteral("в адресе базы PostgreSQL не указан сервер"));
    return uri;
}

} // namespace

std::optional<JournalUri> JournalUri::Parse(const QString &text, QString *error, const QString &dataFolder)
{
    if (text.startsWith(SqlitePrefix)) {
        JournalUri uri;
        uri.kind = Kind::Sqlite;
        uri.path = text.mid(SqlitePrefix.size());
        // Only a bare "sqlite:" needs dataFolder; an explicit path works without one.
        if (uri.path.isEmpty()) {
            if (dataFolder.isEmpty())
                return Fail(error,
                    QStringLiteral("у пользователя нет папки для файла журнала; укажите путь к файлу после "
                                   "«sqlite:»"));
            uri.path = dataFolder + QStringLiteral("/journal.sqlite");
        }
        if (uri.path.contains(QChar(0)))
            return Fail(error, QStringLiteral("в пути к файлу журнала недопустимый знак"));
        return uri;
    }
    if (text.startsWith(PostgresqlPrefix))
        return ParsePostgresql(text, error);
    if (text.trimmed().isEmpty())
        return Fail(error, QStringLiteral("адрес журнала пуст"));
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // Catches both no colon (-1) and nothing before it (0).
    if (colon <= 0)
        return Fail(error, QStringLiteral("адрес журнала должен начинаться с «sqlite:» или «postgresql://»"));
    return Fail(error,
        QStringLiteral("неизвестный вид журнала «%1»; допустимы «sqlite:» и «postgresql://»")
            .arg(text.left(std::min<qsizetype>(colon, 40))));
}

QString JournalUri::Display() const
{
    if (kind == Kind::Sqlite)
        return SqlitePrefix + path;
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(user);
    url.setHost(host);
    // A port of -1 makes QUrl write none, as in the address that was parsed.
    url.setPort(port);
    url.setPath(QLatin1Char('/') + database);
    if (!socketDir.isEmpty())
        url.setQuery(QStringLiteral("host=") + socketDir);
    return url.toString();
}
