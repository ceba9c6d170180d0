/*
 * Holds the parts of the server class that do not depend on how the server is reached: it builds
 * TCP URIs, and it creates a database by passing SQL to psql(), which each platform implements in
 * its own way.
 */
#include "PostgresServer.h"

#include <QUrl>

PostgresServer::PostgresServer()
    : PostgresServer(Options {})
{ }

QString PostgresServer::UserInfo(const QString &user, const QString &password)
{
    QString info = QString::fromUtf8(QUrl::toPercentEncoding(user));
    // An empty password drops the colon too: user "a" gives "a@", and with password "b:c" it gives
    // "a:b%3Ac@".
    if (!password.isEmpty())
        info += QLatin1Char(':') + QString::fromUtf8(QUrl::toPercentEncoding(password));
    return info + QLatin1Char('@');
}

QString PostgresServer::tcpUriText(
    const QString &database, const QString &user, const QString &password) const
{
    // Put together by hand: "%1" followed by the address's digits would read as a placeholder "%11".
    return QStringLiteral("postgresql://") + UserInfo(user, password) + QStringLiteral("127.0.0.1:")
        + QString::number(m_port) + QLatin1Char('/') + QString::fromUtf8(QUrl::toPercentEncoding(database));
}

bool PostgresServer::createDatabase(const QString &name, QString *error) const
{
    QString quoted = name;
    // Inside a quoted SQL identifier a quote is written twice, so x"y becomes "x""y" and stays one
    // name.
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return psql(QStringLiteral("CREATE DATABASE \"%1\"").arg(quoted), error);
}
