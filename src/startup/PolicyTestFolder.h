#pragma once

#include "journal/JournalPlaces.h"

#include <QString>

// The test folder the administrator's policy names (testfolder= at the top of JournalPlaces::policy; on
// Windows the value testfolder of HKEY_LOCAL_MACHINE\SOFTWARE\Policies\testmark, which the administrative
// template writes): the program looks for "Тест.txt" there, whatever folder it was started in. Without the
// value, as on Linux, it looks in the folder it was started in. Empty: none set.
QString PolicyTestFolder(const JournalPlaces::Settings &policy);

// Makes the policy's test folder the current one, before the program reads its test. False when the policy
// names none, or one that cannot be entered (a share that is down): the current folder then stays.
bool EnterPolicyTestFolder(const JournalPlaces::Settings &policy = JournalPlaces::ThisSystem().policy);
