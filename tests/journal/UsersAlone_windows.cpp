#include "UsersAlone.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>
#include <windows.h>
// After the Windows header, which it needs.
#include <aclapi.h>
#include <sddl.h>

namespace {

struct Access {
    bool found = false;
    std::set<std::wstring> allowed; // the SIDs an entry allows, as strings
    bool denies = false;
};

Access Read(const QString &path)
{
    Access access;
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const std::wstring name = path.toStdWString();
    if (::GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
            &acl, nullptr, &descriptor)
            != ERROR_SUCCESS
        || !acl)
        return access;
    access.found = true;
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        void *entry = nullptr;
        if (!::GetAce(acl, i, &entry))
            continue;
        const auto *header = static_cast<ACE_HEADER *>(entry);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
            access.denies = true;
            continue;
        }
        auto *allowed = static_cast<ACCESS_ALLOWED_ACE *>(entry);
        wchar_t *text = nullptr;
        if (::ConvertSidToStringSidW(&allowed->SidStart, &text)) {
            access.allowed.insert(text);
            ::LocalFree(text);
        }
    }
    ::LocalFree(descriptor);
    return access;
}

std::wstring CurrentUser()
{
    HANDLE token = nullptr;
    ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token);
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
    ::CloseHandle(token);
    wchar_t *text = nullptr;
    ::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid, &text);
    std::wstring sid = text ? text : L"";
    ::LocalFree(text);
    return sid;
}

} // namespace

void ExpectTheUsersAlone(const QString &path, SpoolPart part)
{
    // Wine keeps no access list of its own: it shows the file's mode as one, without the administrators, and
    // hands nothing on to SQLite's companions, which only a real Windows shows taking the folder's list.
    if (part == SpoolPart::Companion)
        return;
    // The user, the system (S-1-5-18) and the administrators (S-1-5-32-544); not Users, Everyone or
    // Authenticated Users from the folder above.
    const std::wstring user = CurrentUser();
    const std::set<std::wstring> owners {user, L"S-1-5-18", L"S-1-5-32-544"};
    const Access access = Read(path);
    ASSERT_TRUE(access.found) << path.toStdString();
    EXPECT_TRUE(access.allowed.count(user)) << path.toStdString();
    for (const std::wstring &sid : access.allowed)
        EXPECT_TRUE(owners.count(sid))
            << path.toStdString() << " lets " << QString::fromStdWString(sid).toStdString();
    EXPECT_FALSE(access.denies) << path.toStdString();
}
