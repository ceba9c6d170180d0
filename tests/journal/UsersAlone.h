#pragma once

#include <QString>

// Whether only the user who runs the test can reach a part of the spool, by this system's means: the modes
// 0700 and 0600 on Linux (UsersAlone_posix.cpp), the access list on Windows (UsersAlone_windows.cpp).
enum class SpoolPart { Folder, File, Companion };
void ExpectTheUsersAlone(const QString &path, SpoolPart part);
