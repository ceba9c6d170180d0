#include "SettingsPlaces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <map>

SettingsPlaces::SettingsPlaces()
    : m_user(JournalPlaces::SettingsAt(m_dir.path() + QStringLiteral("/user/testmark/testmark.conf")))
    , m_machine(JournalPlaces::SettingsAt(m_dir.path() + QStringLiteral("/etc-xdg/testmark/testmark.conf")))
{ }

SettingsPlaces::~SettingsPlaces() = default;

void SettingsPlaces::Write(const JournalPlaces::Settings &place, const QString &name, const QString &value)
{
    // By hand, as an administrator writes the file, not through QSettings; the file is written whole again.
    QFile file(place.path);
    std::map<QString, QString> values;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : file.readAll().split('\n')) {
            const qsizetype equals = line.indexOf('=');
            if (equals > 0)
                values[QString::fromUtf8(line.left(equals))] = QString::fromUtf8(line.mid(equals + 1));
        }
        file.close();
    }
    values[name] = value;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(place.path).absolutePath()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[journal]\n");
    for (const auto &[key, text] : values)
        file.write((key + QLatin1Char('=') + text + QLatin1Char('\n')).toUtf8());
}
