#include "SettingsPlaces.h"

#include <QUuid>
#include <gtest/gtest.h>

#include <string>
#include <windows.h>

namespace {

// Under a key of the test's own in HKEY_CURRENT_USER, which a user may write: the machine's place of the
// test stands in for HKEY_LOCAL_MACHINE\SOFTWARE\testmark, its policy's for
// HKEY_LOCAL_MACHINE\SOFTWARE\Policies\testmark.
const QString Tests = QStringLiteral("SOFTWARE\\testmark-tests\\");

QString TestKey()
{
    static const QString key = Tests + QUuid::createUuid().toString(QUuid::WithoutBraces);
    return key;
}

} // namespace

SettingsPlaces::SettingsPlaces()
    : m_user(JournalPlaces::SettingsAt(
        QStringLiteral("HKEY_CURRENT_USER\\") + TestKey() + QStringLiteral("\\user")))
    , m_machine(JournalPlaces::SettingsAt(
          QStringLiteral("HKEY_CURRENT_USER\\") + TestKey() + QStringLiteral("\\machine")))
    , m_policy(JournalPlaces::SettingsAt(
          QStringLiteral("HKEY_CURRENT_USER\\") + TestKey() + QStringLiteral("\\policy")))
{ }

SettingsPlaces::~SettingsPlaces()
{
    const std::wstring key = TestKey().toStdWString();
    ::RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
}

void SettingsPlaces::Write(
    const JournalPlaces::Settings &place, const QString &group, const QString &name, const QString &value)
{
    // As reg add, the package and Group Policy write it: a string value of the key ...\journal, or of the
    // place's own key.
    QString path = place.path.mid(QStringLiteral("HKEY_CURRENT_USER\\").size());
    if (!group.isEmpty())
        path += QLatin1Char('\\') + group;
    const std::wstring key = path.toStdWString();
    HKEY handle = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE | KEY_WOW64_64KEY,
                  nullptr, &handle, nullptr),
        ERROR_SUCCESS);
    const std::wstring data = value.toStdWString();
    const std::wstring valueName = name.toStdWString();
    EXPECT_EQ(
        ::RegSetValueExW(handle, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(data.c_str()),
            static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))),
        ERROR_SUCCESS);
    ::RegCloseKey(handle);
}
