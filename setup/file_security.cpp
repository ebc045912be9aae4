// Ownership and access for one file or folder: the token's user written as owner with the
// take-ownership privilege, and an access list of one allow entry for a named account.
#include "file_security.h"

#include <afx.h>

namespace {

// The take-ownership privilege is enabled on this token, and the token can be queried.
const DWORD kTokenRights = TOKEN_READ | TOKEN_ADJUST_PRIVILEGES;
const WCHAR kTakeOwnershipPrivilege[] = L"SeTakeOwnershipPrivilege";
constexpr DWORD kTokenUserBytes = 4096;
constexpr DWORD kAccountSidBytes = 4096;
constexpr DWORD kDomainChars = 1024;
// An access list of one allow entry: the list's 8-byte header, the entry's 4-byte header and
// 4-byte mask, then the SID.
constexpr DWORD kAccessListBytesBesideSid = 16;

// The process token, opened for the call and closed when it goes out of scope.
class ProcessToken {
 public:
  ProcessToken() : handle_(NULL) {
    if (!OpenProcessToken(GetCurrentProcess(), kTokenRights, &handle_)) handle_ = NULL;
  }
  ~ProcessToken() {
    if (handle_ != NULL) CloseHandle(handle_);
  }
  ProcessToken(const ProcessToken&) = delete;
  ProcessToken& operator=(const ProcessToken&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// An access list from the heap, freed when it goes out of scope. Throws the framework's
// out-of-memory exception when the memory cannot be had.
class AccessList {
 public:
  explicit AccessList(DWORD bytes) : list_(static_cast<PACL>(LocalAlloc(LMEM_FIXED, bytes))) {
    if (list_ == NULL) AfxThrowMemoryException();
  }
  ~AccessList() { LocalFree(list_); }
  AccessList(const AccessList&) = delete;
  AccessList& operator=(const AccessList&) = delete;
  PACL get() const { return list_; }

 private:
  PACL list_;
};

// Enables the take-ownership privilege in `token`. True when the last error after the
// adjustment is 0 (a token that lacks the privilege leaves ERROR_NOT_ALL_ASSIGNED); `previous`
// receives what the adjustment changed, none when it failed.
bool EnableTakeOwnership(HANDLE token, TOKEN_PRIVILEGES& previous) {
  previous.PrivilegeCount = 0;
  TOKEN_PRIVILEGES wanted;
  wanted.PrivilegeCount = 1;
  wanted.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  if (!LookupPrivilegeValueW(NULL, kTakeOwnershipPrivilege, &wanted.Privileges[0].Luid)) return false;
  DWORD previousBytes = 0;
  const BOOL adjusted = AdjustTokenPrivileges(token, FALSE, &wanted, sizeof(previous), &previous, &previousBytes);
  const DWORD error = GetLastError();
  if (!adjusted) previous.PrivilegeCount = 0;
  return error == ERROR_SUCCESS;
}

// Puts back what EnableTakeOwnership changed, and nothing else.
void RestorePrivileges(HANDLE token, TOKEN_PRIVILEGES& previous) {
  if (previous.PrivilegeCount > 0) AdjustTokenPrivileges(token, FALSE, &previous, 0, NULL, NULL);
}

// Writes the token's user as the owner of `path` through `descriptor`.
bool WriteTokenUserAsOwner(HANDLE token, SECURITY_DESCRIPTOR& descriptor, LPCWSTR path) {
  alignas(TOKEN_USER) BYTE userRecord[kTokenUserBytes];
  DWORD recordBytes = 0;
  if (!GetTokenInformation(token, TokenUser, userRecord, kTokenUserBytes, &recordBytes)) return false;
  PSID user = reinterpret_cast<TOKEN_USER*>(userRecord)->User.Sid;
  if (!SetSecurityDescriptorOwner(&descriptor, user, FALSE)) return false;
  return SetFileSecurityW(path, OWNER_SECURITY_INFORMATION, &descriptor) != FALSE;
}

}  // namespace

int TakeFileOwnership(LPCWSTR path) {
  SECURITY_DESCRIPTOR descriptor;
  InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
  ProcessToken token;
  if (token.get() == NULL) return 0;
  TOKEN_PRIVILEGES previous;
  if (EnableTakeOwnership(token.get(), previous) && WriteTokenUserAsOwner(token.get(), descriptor, path)) return 1;
  RestorePrivileges(token.get(), previous);
  return 0;
}  // the token is closed last, on every path

int GrantFileAccess(LPCWSTR path, LPCWSTR accountName, DWORD accessMask) {
  SECURITY_DESCRIPTOR descriptor;
  InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
  alignas(DWORD) BYTE sid[kAccountSidBytes];
  WCHAR domain[kDomainChars];
  DWORD sidBytes = kAccountSidBytes;
  DWORD domainChars = kDomainChars;
  SID_NAME_USE use;
  if (!LookupAccountNameW(NULL, accountName, sid, &sidBytes, domain, &domainChars, &use)) return 0;

  const DWORD listBytes = GetLengthSid(sid) + kAccessListBytesBesideSid;
  AccessList list(listBytes);
  InitializeAcl(list.get(), listBytes, ACL_REVISION);
  if (!AddAccessAllowedAce(list.get(), ACL_REVISION, accessMask, sid)) return 0;
  if (!SetSecurityDescriptorDacl(&descriptor, TRUE, list.get(), FALSE)) return 0;
  if (!SetFileSecurityW(path, DACL_SECURITY_INFORMATION, &descriptor)) return 0;
  return 1;
}  // the list is freed on every path
