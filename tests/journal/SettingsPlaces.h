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

    // The user's and the machine's places, in the order this system reads them; the machine's locks.
    JournalPlaces Places() const
    {
        JournalPlaces places;
        places.settings << m_user << m_machine;
        places.machine = m_machine;
        return places;
    }
    void WriteUser(const QString &name, const QString &value) { Write(m_user, name, value); }
    void WriteMachine(const QString &name, const QString &value) { Write(m_machine, name, value); }
    // How the messages name the machine's place.
    QString MachineShown() const { return m_machine.shown; }

private:
    void Write(const JournalPlaces::Settings &place, const QString &name, const QString &value);

    QTemporaryDir m_dir;
    JournalPlaces::Settings m_user;
    JournalPlaces::Settings m_machine;
};
