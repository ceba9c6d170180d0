/*
 * Reads the test folder from the policy's settings and makes it the current directory, so that
 * relative file names used afterwards resolve there.
 */
#include "PolicyTestFolder.h"

#include <QDir>
#include <QSettings>

QString PolicyTestFolder(const JournalPlaces::Settings &policy)
{
    if (policy.path.isEmpty())
        return QString();
    const QSettings settings(policy.path, policy.format);
    return settings.value(QStringLiteral("testfolder")).toString().trimmed();
}

bool EnterPolicyTestFolder(const JournalPlaces::Settings &policy)
{
    const QString folder = PolicyTestFolder(policy);
    return !folder.isEmpty() && QDir::setCurrent(folder);
}
