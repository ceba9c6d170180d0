#include "OwnerOnly.h"

#include <QFileInfo>
#include <QString>

#include <string>
#include <vector>
#include <windows.h>
// After the Windows header, which it needs.
#include <aclapi.h>

namespace {

// The user the program runs as, from its token.
std::vector<BYTE> CurrentUser()
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    const bool ok = size > 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
    ::CloseHandle(token);
    if (!ok)
        return {};
    const PSID sid = reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid;
    std::vector<BYTE> copy(::GetLengthSid(sid));
    ::CopySid(static_cast<DWORD>(copy.size()), copy.data(), sid);
    return copy;
}

std::vector<BYTE> WellKnown(WELL_KNOWN_SID_TYPE type)
{
    DWORD size = SECURITY_MAX_SID_SIZE;
    std::vector<BYTE> sid(size);
    if (!::CreateWellKnownSid(type, nullptr, sid.data(), &size))
        return {};
    sid.resize(size);
    return sid;
}

} // namespace

bool MakeOwnerOnly(const QString &path)
{
    const std::vector<BYTE> user = CurrentUser();
    const std::vector<BYTE> system = WellKnown(WinLocalSystemSid);
    const std::vector<BYTE> administrators = WellKnown(WinBuiltinAdministratorsSid);
    if (user.empty() || system.empty() || administrators.empty())
        return false;
    // A folder hands its entries on to the files and folders made in it later.
    const DWORD inheritance = QFileInfo(path).isDir() ? SUB_CONTAINERS_AND_OBJECTS_INHERIT : NO_INHERITANCE;
    EXPLICIT_ACCESS_W entries[3] = {};
    const std::vector<BYTE> *sids[3] = {&user, &system, &administrators};
    for (int i = 0; i < 3; ++i) {
        entries[i].grfAccessPermissions = FILE_ALL_ACCESS;
        entries[i].grfAccessMode = SET_ACCESS;
        entries[i].grfInheritance = inheritance;
        entries[i].Trustee.TrusteeForm = TRUSTEE_IS_SID;
        entries[i].Trustee.TrusteeType = TRUSTEE_IS_UNKNOWN;
        entries[i].Trustee.ptstrName = reinterpret_cast<LPWSTR>(const_cast<BYTE *>(sids[i]->data()));
    }
    PACL acl = nullptr;
    if (::SetEntriesInAclW(3, entries, nullptr, &acl) != ERROR_SUCCESS)
        return false;
    std::wstring name = path.toStdWString();
    // Protected: nothing of the folder above (Users may read, Authenticated Users change on a data drive).
    const DWORD result = ::SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
        DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr, acl, nullptr);
    ::LocalFree(acl);
    return result == ERROR_SUCCESS;
}
