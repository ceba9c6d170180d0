/*
 * Keeps three settings files under one temporary folder and edits them as plain text. The
 * constructor only works out the paths; a file and its folders appear with the first write to it.
 * Each write reads the file back into a map, sets one value and writes everything out again, so
 * values from earlier calls stay.
 */
#include "SettingsPlaces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <map>

// The paths can use m_dir because the class declares it before the three places, so it is
// constructed first.
SettingsPlaces::SettingsPlaces()
    : m_user(JournalPlaces::SettingsAt(m_dir.path() + QStringLiteral("/user/testmark/testmark.conf")))
    , m_machine(JournalPlaces::SettingsAt(m_dir.path() + QStringLiteral("/etc-xdg/testmark/testmark.conf")))
    , m_policy(JournalPlaces::SettingsAt(m_dir.path() + QStringLiteral("/policy/testmark/testmark.conf")))
{ }

SettingsPlaces::~SettingsPlaces() = default;

void SettingsPlaces::Write(
    const JournalPlaces::Settings &place, const QString &group, const QString &name, const QString &value)
{
    // By hand, as an administrator writes the file, not through QSettings; the file is written whole again.
    // A value outside any group goes before the first group, where QSettings reads it as such.
    QFile file(place.path);
    // Sorted by name, so the empty group comes first and its values are written before any [group]
    // line.
    std::map<QString, std::map<QString, QString>> groups;
    if (file.open(QIODevice::ReadOnly)) {
        QString current;
        for (const QByteArray &line : file.readAll().split('\n')) {
            // The split is at the first '=', so "a=b=c" gives the name "a" and the value "b=c"; a
            // line without a name is dropped.
            const qsizetype equals = line.indexOf('=');
            if (line.startsWith('[') && line.endsWith(']'))
                current = QString::fromUtf8(line.mid(1, line.size() - 2));
            else if (equals > 0)
                groups[current][QString::fromUtf8(line.left(equals))]
                    = QString::fromUtf8(line.mid(equals + 1));
        }
        file.close();
    }
    groups[group][name] = value;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(place.path).absolutePath()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const auto &[groupName, values] : groups) {
        if (!groupName.isEmpty())
            file.write((QLatin1Char('[') + groupName + QStringLiteral("]\n")).toUtf8());
        for (const auto &[key, text] : values)
            file.write((key + QLatin1Char('=') + text + QLatin1Char('\n')).toUtf8());
    }
}
