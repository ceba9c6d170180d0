#include "base/AccountName.h"

#include <pwd.h>
#include <unistd.h>

QString AccountName()
{
    // The effective account, which owns what the process writes; $USER is only what the session says.
    if (const passwd *account = getpwuid(geteuid()))
        return QString::fromLocal8Bit(account->pw_name);
    return {};
}
