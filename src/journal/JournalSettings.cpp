#include "JournalSettings.h"
#include "JournalDatabase.h"

#include "base/NetworkPath.h"

#include <QDir>
#include <QFileInfo>

namespace {

const char Variable[] = "TESTMARK_JOURNAL";

// A file that is not there is no setting; a registry key that is not there reads as empty.
// key: "group/name".
std::optional<QString> Value(const JournalPlaces::Settings &place, const QString &key)
{
    if (place.path.isEmpty() || (place.format == QSettings::IniFormat && !QFileInfo(place.path).isFile()))
        return std::nullopt;
    const QSettings settings(place.path, place.format);
    const QString value = settings.value(key).toString();
    return value.isEmpty() ? std::nullopt : std::optional(value);
}

const QString UrlKey = QStringLiteral("journal/url");

std::optional<JournalSetting> From(const JournalPlaces::Settings &place, const QString &key = UrlKey)
{
    const std::optional<QString> value = Value(place, key);
    if (!value)
        return std::nullopt;
    return JournalSetting {*value, place.shown, false};
}

// Only a plain yes counts: a misspelt value must not lock a machine, and QVariant would take "no" for true.
bool Locked(const JournalPlaces::Settings &machine)
{
    const QString value
        = Value(machine, QStringLiteral("journal/locked")).value_or(QString()).trimmed().toLower();
    return value == QLatin1String("true") || value == QLatin1String("yes") || value == QLatin1String("1")
        || value == QLatin1String("on");
}

bool MachineLocked(const JournalPlaces &places)
{
    return Locked(places.policy) || Locked(places.machine);
}

// `key` in the places in the order they count: the policy first, then the user's and the machine's; under the
// lock the machine's only.
std::optional<JournalSetting> Placed(const JournalPlaces &places, const QString &key, bool locked)
{
    if (std::optional<JournalSetting> setting = From(places.policy, key))
        return setting;
    if (locked)
        return From(places.machine, key);
    for (const JournalPlaces::Settings &place : places.settings) {
        if (std::optional<JournalSetting> setting = From(place, key))
            return setting;
    }
    return std::nullopt;
}

} // namespace

std::optional<JournalSetting> MachineJournalSetting(const JournalPlaces &places)
{
    return Placed(places, UrlKey, true);
}

std::optional<JournalSetting> FindTestSource(const JournalPlaces &places)
{
    const bool locked = MachineLocked(places);
    std::optional<JournalSetting> setting = Placed(places, QStringLiteral("test/source"), locked);
    if (setting)
        setting->locked = locked;
    return setting;
}

std::optional<JournalSetting> FindJournalSetting(
    const std::optional<QString> &commandLineUri, const JournalPlaces &places)
{
    if (MachineLocked(places)) {
        std::optional<JournalSetting> setting = MachineJournalSetting(places);
        if (setting)
            setting->locked = true;
        return setting;
    }
    // A bare "--journal" has no URI; it is a bad setting, not "no journal".
    if (commandLineUri)
        return JournalSetting {*commandLineUri, QStringLiteral("параметр --journal"), true};
    const QString variable = qEnvironmentVariable(Variable);
    if (!variable.isEmpty())
        return JournalSetting {variable, QStringLiteral("переменная окружения TESTMARK_JOURNAL"), false};
    return Placed(places, UrlKey, false);
}

JournalChoice ResolveJournal(const std::optional<QString> &commandLineUri, const JournalPlaces &places)
{
    const std::optional<JournalSetting> setting = FindJournalSetting(commandLineUri, places);
    if (!setting)
        return {};
    QString reason;
    std::optional<JournalUri> uri = JournalUri::Parse(setting->text, &reason, places.data);
    if (uri && setting->commandLine && !uri->password.isEmpty()) {
        // Every user of the PC sees a process's arguments (ps, Task Manager): a password there is given away.
        uri.reset();
        const JournalPlaceNames &names = JournalPlaceNames::ThisSystem();
        reason = QStringLiteral("пароль в адресе журнала на командной строке виден всем пользователям этого "
                                "компьютера. Запишите пароль в файл %1 или задайте адрес журнала "
                                "в настройке (%2)")
                     .arg(names.passwordFile, names.setting);
    }
    if (uri && uri->kind == JournalUri::Kind::Sqlite && IsNetworkPath(uri->path)) {
        // SQLite's locks and its write-ahead log, which needs memory shared by every writer, do not hold on a
        // share: the PCs of a class would damage the file or lose one another's attempts.
        reason
            = QStringLiteral("файл журнала %1 лежит в сетевой папке, а журнал SQLite ведётся только на диске "
                             "этого компьютера. Общий журнал для компьютеров класса — сервер PostgreSQL "
                             "(адрес вида postgresql://testmark_pc@сервер/testmark)")
                  .arg(QDir::toNativeSeparators(uri->path));
        uri.reset();
    }
    if (uri && setting->locked && uri->kind == JournalUri::Kind::Postgresql) {
        uri->pinned = true;
        ClearConnectionEnvironment();
    }
    if (!uri)
        return {std::nullopt,
            QStringLiteral("Журнал результатов не ведётся: %1 (%2). Тестирование идёт без журнала")
                .arg(reason, setting->source)};
    return {std::move(uri), QString()};
}
