#include "JournalSettings.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

const char kVariable[] = "TESTMARK_JOURNAL";

// The settings files in the order they count: the user's ($XDG_CONFIG_HOME, ~/.config), then the
// system's ($XDG_CONFIG_DIRS, /etc/xdg). Named testmark.conf, which QSettings would call .ini in IniFormat.
std::optional<JournalSetting> FromSettingsFiles()
{
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
        const QString path = folder + QStringLiteral("/testmark/testmark.conf");
        if (!QFileInfo(path).isFile())
            continue;
        const QSettings settings(path, QSettings::IniFormat);
        const QString url = settings.value(QStringLiteral("journal/url")).toString();
        if (!url.isEmpty())
            return JournalSetting {url, QStringLiteral("файл настроек %1").arg(path)};
    }
    return std::nullopt;
}

} // namespace

std::optional<JournalSetting> FindJournalSetting(const std::optional<QString> &commandLineUri)
{
    // A bare "--journal" has no URI; it is a bad setting, not "no journal".
    if (commandLineUri)
        return JournalSetting {*commandLineUri, QStringLiteral("параметр --journal")};
    const QString variable = qEnvironmentVariable(kVariable);
    if (!variable.isEmpty())
        return JournalSetting {variable, QStringLiteral("переменная окружения TESTMARK_JOURNAL")};
    return FromSettingsFiles();
}

JournalChoice ResolveJournal(const std::optional<QString> &commandLineUri)
{
    const std::optional<JournalSetting> setting = FindJournalSetting(commandLineUri);
    if (!setting)
        return {};
    QString reason;
    std::optional<JournalUri> uri = JournalUri::parse(setting->text, &reason);
    if (!uri)
        return {std::nullopt,
            QStringLiteral("Журнал результатов не ведётся: %1 (%2). Тестирование идёт без журнала")
                .arg(reason, setting->source)};
    return {std::move(uri), QString()};
}
