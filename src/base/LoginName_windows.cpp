/*
 * Asks Windows for the account name and falls back to USERNAME when that fails or is empty.
 */
#include "LoginName.h"

#include <QString>
#include <QtGlobal>
#include <iterator>
#include <windows.h>

QString LoginName()
{
    wchar_t name[257] = {}; // UNLEN + 1
    // Goes in as the capacity in characters, not bytes.
    DWORD size = static_cast<DWORD>(std::size(name));
    QString user;
    if (::GetUserNameW(name, &size) && size > 0)
        user = QString::fromWCharArray(name, static_cast<qsizetype>(size - 1)); // the size counts the zero
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    return user;
}
