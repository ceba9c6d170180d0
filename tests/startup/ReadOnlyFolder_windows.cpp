#include "ReadOnlyFolder.h"

#include <string>
#include <windows.h>

ReadOnlyFolder::ReadOnlyFolder(const QString &folder)
    : m_folder(folder)
{ }

// Windows gives a folder's read-only attribute no meaning for its files, and Wine run as root writes a
// read-only file all the same: the file is held open by "another program" that lets others read it, not
// write it, as a backup or an editor may.
bool ReadOnlyFolder::Seal(const QString &file)
{
    m_file = file;
    const std::wstring name = file.toStdWString();
    const HANDLE holder = ::CreateFileW(
        name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (holder == INVALID_HANDLE_VALUE)
        return false;
    m_holder = holder;
    m_sealed = true;
    return true;
}

void ReadOnlyFolder::Open()
{
    if (m_holder)
        ::CloseHandle(static_cast<HANDLE>(m_holder));
    m_holder = nullptr;
    m_sealed = false;
}
