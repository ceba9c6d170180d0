#include "JournalSettings.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

const char kVariable[] = "TESTMARK_JOURNAL";

std::optional<JournalSetting> FromFile(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    const QSettings settings(path, QSettings::IniFormat);
    const QString url = settings.value(QStringLiteral("journal/url")).toString();
    if (url.isEmpty())
        return std::nullopt;
    return JournalSetting {url, QStringLiteral("файл настроек %1").arg(path), false};
}

// The settings files in the order they count: the user's ($XDG_CONFIG_HOME, ~/.config), then the
// system's ($XDG_CONFIG_DIRS, /etc/xdg). Named testmark.conf, which QSettings would call .ini in IniFormat.
std::optional<JournalSetting> FromSettingsFiles()
{
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
        if (auto setting = FromFile(folder + QStringLiteral("/testmark/testmark.conf")))
            return setting;
    }
    return std::nullopt;
}

// Only a plain yes counts: a misspelt value must not lock a machine, and QVariant would take "no" for true.
bool Locked(const QString &machineFile)
{
    if (!QFileInfo(machineFile).isFile())
        return false;
    const QSettings settings(machineFile, QSettings::IniFormat);
    const QString value = settings.value(QStringLiteral("journal/locked")).toString().trimmed().toLower();
    return value == QLatin1String("true") || value == QLatin1String("yes") || value == QLatin1String("1")
        || value == QLatin1String("on");
}

} // namespace

QString MachineSettingsPath()
{
    return QStringLiteral("/etc/xdg/testmark/testmark.conf");
}

std::optional<JournalSetting> MachineJournalSetting(const QString &machineFile)
{
    return FromFile(machineFile);
}

std::optional<JournalSetting> FindJournalSetting(
    const std::optional<QString> &commandLineUri, const QString &machineFile)
{
    if (Locked(machineFile))
        return FromFile(machineFile);
    // A bare "--journal" has no URI; it is a bad setting, not "no journal".
    if (commandLineUri)
        return JournalSetting {*commandLineUri, QStringLiteral("параметр --journal"), true};
    const QString variable = qEnvironmentVariable(kVariable);
    if (!variable.isEmpty())
        return JournalSetting {variable, QStringLiteral("переменная окружения TESTMARK_JOURNAL"), false};
    return FromSettingsFiles();
}

JournalChoice ResolveJournal(const std::optional<QString> &commandLineUri, const QString &machineFile)
{
    const std::optional<JournalSetting> setting = FindJournalSetting(commandLineUri, machineFile);
    if (!setting)
        return {};
    QString reason;
    std::optional<JournalUri> uri = JournalUri::Parse(setting->text, &reason);
    if (uri && setting->commandLine && !uri->password.isEmpty()) {
        // Every user of the PC sees a process's arguments (ps): a password there is given away.
        uri.reset();
        reason = QStringLiteral("пароль в адресе журнала на командной строке виден всем пользователям этого "
                                "компьютера. Запишите пароль в файл ~/.pgpass или задайте адрес журнала "
                                "в файле настроек testmark.conf");
    }
    if (!uri)
        return {std::nullopt,
            QStringLiteral("Журнал результатов не ведётся: %1 (%2). Тестирование идёт без журнала")
                .arg(reason, setting->source)};
    return {std::move(uri), QString()};
}
