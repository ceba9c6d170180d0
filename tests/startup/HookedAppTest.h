#pragma once

#include "AppFixture.h"
#include "SettingsPlaces.h"

#include "startup/JournalHook.h"

#include <QDirIterator>
#include <QTemporaryDir>

// The program's windows with the journal's hook, in places of their own: the settings are the test's
// (files, or registry keys, that hold nothing unless a case writes them), the user's folders lie in a
// temporary folder, and TESTMARK_JOURNAL is unset unless a case sets it.
class HookedAppTest : public AppTest {
protected:
    void SetUp() override
    {
        m_savedVariable = qgetenv("TESTMARK_JOURNAL");
        qunsetenv("TESTMARK_JOURNAL");
        AppTest::SetUp();
    }
    void TearDown() override
    {
        CloseJournal();
        AppTest::TearDown();
        if (m_savedVariable.isNull())
            qunsetenv("TESTMARK_JOURNAL");
        else
            qputenv("TESTMARK_JOURNAL", m_savedVariable);
    }

    // The user's folders as a home of this test's own gives them.
    JournalPlaces places() const
    {
        JournalPlaces places = m_settings.Places();
        places.data = m_home.path() + QStringLiteral("/.local/share/testmark");
        places.fallback = m_home.path() + QStringLiteral("/runtime/testmark");
        return places;
    }

    // Everything under the folder, folders too.
    static QStringList filesUnder(const QString &folder)
    {
        QStringList files;
        QDirIterator it(
            folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }

    QTemporaryDir m_home;
    SettingsPlaces m_settings;
    QByteArray m_savedVariable;
};
