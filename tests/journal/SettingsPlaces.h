#pragma once

#include "journal/JournalPlaces.h"

#include <QString>
#include <QTemporaryDir>

// Settings places of a test's own, of the kind this system reads (SettingsPlaces_posix.cpp: settings files in
// a temporary folder; SettingsPlaces_windows.cpp: registry keys under a key of the test's own in
// HKEY_CURRENT_USER, removed afterwards), written as an administrator writes them.
class SettingsPlaces {
public:
    SettingsPlaces();
    ~SettingsPlaces();
    SettingsPlaces(const SettingsPlaces &) = delete;
    SettingsPlaces &operator=(const SettingsPlaces &) = delete;

    // The user's and the machine's places, in the order this system reads them; the machine's locks, and the
    // administrator's policy comes first and locks too.
    JournalPlaces Places() const
    {
        JournalPlaces places;
        places.policy = m_policy;
        places.settings << m_user << m_machine;
        places.machine = m_machine;
        return places;
    }
    // A value of the group "journal" of the user's, the machine's or the policy's place.
    void WriteUser(const QString &name, const QString &value)
    {
        Write(m_user, QStringLiteral("journal"), name, value);
    }
    void WriteMachine(const QString &name, const QString &value)
    {
        Write(m_machine, QStringLiteral("journal"), name, value);
    }
    void WritePolicy(const QString &name, const QString &value)
    {
        Write(m_policy, QStringLiteral("journal"), name, value);
    }
    // The test's source= of the group "test" of the user's, the machine's or the policy's place.
    void WriteUserSource(const QString &value)
    {
        Write(m_user, QStringLiteral("test"), QStringLiteral("source"), value);
    }
    void WriteMachineSource(const QString &value)
    {
        Write(m_machine, QStringLiteral("test"), QStringLiteral("source"), value);
    }
    void WritePolicySource(const QString &value)
    {
        Write(m_policy, QStringLiteral("test"), QStringLiteral("source"), value);
    }
    // A value at the top of the policy's place, outside any group.
    void WritePolicyTop(const QString &name, const QString &value)
    {
        Write(m_policy, QString(), name, value);
    }
    const JournalPlaces::Settings &Policy() const { return m_policy; }
    // How the messages name the machine's place.
    QString MachineShown() const { return m_machine.shown; }

private:
    void Write(const JournalPlaces::Settings &place, const QString &group, const QString &name,
        const QString &value);

    QTemporaryDir m_dir;
    JournalPlaces::Settings m_user;
    JournalPlaces::Settings m_machine;
    JournalPlaces::Settings m_policy;
};
