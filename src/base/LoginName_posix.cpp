/*
 * Looks up the effective user's account name and falls back to USER when that gives nothing.
 */
#include "LoginName.h"

#include <QString>
#include <QtGlobal>
#include <pwd.h>
#include <unistd.h>

QString LoginName()
{
    QString user;
    if (const passwd *account = ::getpwuid(::geteuid()))
        user = QString::fromLocal8Bit(account->pw_name);
    if (user.isEmpty())
        user = qEnvironmentVariable("USER");
    return user;
}
