// advapi32's security calls of the simulated machine: SIDs and account lookups, the process
// token and its privileges, security descriptors in absolute form, access lists, and the owner
// and access list of files and folders. Definitions in winsim/src/security.cpp.
// SIDs, access lists and token records are laid out in the caller's memory as on Windows (byte
// for byte, pointers excepted), so sizes such as GetLengthSid + 16 for a one-entry list hold.
// Fault targets: LookupAccountSidW the SID as text ("S-1-5-32-544"), AllocateAndInitializeSid
// the SID it would build, LookupAccountNameW the name, LookupPrivilegeValueW the privilege name,
// SetFileSecurityW the path; the others have none.
#pragma once

#include "registry.h"  // the standard rights: DELETE, READ_CONTROL, WRITE_DAC, WRITE_OWNER
#include "types.h"

// ---- rights ----
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u
#define FILE_READ_DATA 0x0001
#define FILE_LIST_DIRECTORY 0x0001
#define FILE_WRITE_DATA 0x0002
#define FILE_ADD_FILE 0x0002
#define FILE_APPEND_DATA 0x0004
#define FILE_ADD_SUBDIRECTORY 0x0004
#define FILE_READ_EA 0x0008
#define FILE_WRITE_EA 0x0010
#define FILE_EXECUTE 0x0020
#define FILE_TRAVERSE 0x0020
#define FILE_DELETE_CHILD 0x0040
#define FILE_READ_ATTRIBUTES 0x0080
#define FILE_WRITE_ATTRIBUTES 0x0100
#define FILE_ALL_ACCESS 0x001F01FFL
#define FILE_GENERIC_READ 0x00120089L
#define FILE_GENERIC_WRITE 0x00120116L
#define FILE_GENERIC_EXECUTE 0x001200A0L

// ---- SIDs ----
typedef void* PSID;
struct _SID_IDENTIFIER_AUTHORITY {
  BYTE Value[6];
};
typedef _SID_IDENTIFIER_AUTHORITY SID_IDENTIFIER_AUTHORITY, *PSID_IDENTIFIER_AUTHORITY;
// Revision, count, authority, then `SubAuthorityCount` 32-bit values: 8 + 4 * count bytes.
typedef struct _SID {
  BYTE Revision;
  BYTE SubAuthorityCount;
  SID_IDENTIFIER_AUTHORITY IdentifierAuthority;  // big-endian
  DWORD SubAuthority[1];
} SID;
#define SECURITY_WORLD_SID_AUTHORITY {0, 0, 0, 0, 0, 1}
#define SECURITY_NT_AUTHORITY {0, 0, 0, 0, 0, 5}
#define SECURITY_WORLD_RID 0x00000000L
#define SECURITY_BUILTIN_DOMAIN_RID 0x00000020L
#define DOMAIN_ALIAS_RID_ADMINS 0x00000220L
#define DOMAIN_ALIAS_RID_USERS 0x00000221L

enum _SID_NAME_USE {
  SidTypeUser = 1,
  SidTypeGroup,
  SidTypeDomain,
  SidTypeAlias,
  SidTypeWellKnownGroup,
  SidTypeDeletedAccount,
  SidTypeInvalid,
  SidTypeUnknown,
  SidTypeComputer,
  SidTypeLabel
};
typedef _SID_NAME_USE SID_NAME_USE, *PSID_NAME_USE;

// The SID is an entry of the handle table until FreeSid. At most 8 sub-authorities.
BOOL WINAPI AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY pIdentifierAuthority, BYTE nSubAuthorityCount,
                                     DWORD nSubAuthority0, DWORD nSubAuthority1, DWORD nSubAuthority2,
                                     DWORD nSubAuthority3, DWORD nSubAuthority4, DWORD nSubAuthority5,
                                     DWORD nSubAuthority6, DWORD nSubAuthority7, PSID* pSid);
PVOID WINAPI FreeSid(PSID pSid);
DWORD WINAPI GetLengthSid(PSID pSid);
// The account lookups know the machine's accounts (SecurityPart). Counts are characters for
// names, bytes for the SID, terminators included; a buffer that is too small fails with
// ERROR_INSUFFICIENT_BUFFER and receives the size needed. A name may be given as
// "domain\name"; the empty name is this computer's own account (SidTypeDomain). Unknown:
// ERROR_NONE_MAPPED. Only the local system is known (lpSystemName null or empty).
BOOL WINAPI LookupAccountSidW(LPCWSTR lpSystemName, PSID Sid, LPWSTR Name, LPDWORD cchName,
                              LPWSTR ReferencedDomainName, LPDWORD cchReferencedDomainName, PSID_NAME_USE peUse);
BOOL WINAPI LookupAccountNameW(LPCWSTR lpSystemName, LPCWSTR lpAccountName, PSID Sid, LPDWORD cbSid,
                               LPWSTR ReferencedDomainName, LPDWORD cchReferencedDomainName, PSID_NAME_USE peUse);

// ---- access lists ----
#define ACL_REVISION 2
#define ACCESS_ALLOWED_ACE_TYPE 0x0
#define ACCESS_DENIED_ACE_TYPE 0x1
#define OBJECT_INHERIT_ACE 0x1
#define CONTAINER_INHERIT_ACE 0x2
#define INHERIT_ONLY_ACE 0x8
// An access list: this 8-byte header, then its entries one after the other.
typedef struct _ACL {
  BYTE AclRevision;
  BYTE Sbz1;
  WORD AclSize;   // bytes of the whole list, header included
  WORD AceCount;
  WORD Sbz2;
} ACL, *PACL;
typedef struct _ACE_HEADER {
  BYTE AceType;
  BYTE AceFlags;
  WORD AceSize;
} ACE_HEADER;
// An allow entry: header, mask, and the SID from SidStart on (8 bytes before the SID).
struct _ACCESS_ALLOWED_ACE {
  ACE_HEADER Header;
  ACCESS_MASK Mask;
  DWORD SidStart;
};
typedef _ACCESS_ALLOWED_ACE ACCESS_ALLOWED_ACE;
// Fails with ERROR_INSUFFICIENT_BUFFER below 8 bytes.
BOOL WINAPI InitializeAcl(PACL pAcl, DWORD nAclLength, DWORD dwAclRevision);
// Appends an entry with no inheritance flags; ERROR_ALLOTTED_SPACE_EXCEEDED when the list has no
// room left for it.
BOOL WINAPI AddAccessAllowedAce(PACL pAcl, DWORD dwAceRevision, DWORD AccessMask, PSID pSid);

// ---- security descriptors (absolute form only) ----
#define SECURITY_DESCRIPTOR_REVISION 1
#define SE_OWNER_DEFAULTED 0x1
#define SE_GROUP_DEFAULTED 0x2
#define SE_DACL_PRESENT 0x4
#define SE_DACL_DEFAULTED 0x8
#define SE_SELF_RELATIVE 0x8000u
#define OWNER_SECURITY_INFORMATION 0x00000001L
#define GROUP_SECURITY_INFORMATION 0x00000002L
#define DACL_SECURITY_INFORMATION 0x00000004L
#define SACL_SECURITY_INFORMATION 0x00000008L
typedef WORD SECURITY_DESCRIPTOR_CONTROL;
// The parts are the caller's own memory, pointed to.
struct _SECURITY_DESCRIPTOR {
  BYTE Revision;
  BYTE Sbz1;
  SECURITY_DESCRIPTOR_CONTROL Control;  // SE_ flags
  PSID Owner;
  PSID Group;
  PACL Sacl;
  PACL Dacl;
};
typedef _SECURITY_DESCRIPTOR SECURITY_DESCRIPTOR;
typedef void* PSECURITY_DESCRIPTOR;
BOOL WINAPI InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD dwRevision);
BOOL WINAPI SetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR pSecurityDescriptor, PSID pOwner, BOOL bOwnerDefaulted);
BOOL WINAPI SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, BOOL bDaclPresent, PACL pDacl,
                                      BOOL bDaclDefaulted);
// Writes the owner and/or access list of a file or folder (a link is followed to its target).
// The owner needs WRITE_OWNER, granted by the access list or by the take-ownership privilege
// enabled in the token, and must be the token's user or one of its groups that may own
// (ERROR_INVALID_OWNER otherwise). The access list needs WRITE_DAC, granted by the list or by
// ownership, and replaces the old one; a present but null list lets everyone do everything.
BOOL WINAPI SetFileSecurityW(LPCWSTR lpFileName, SECURITY_INFORMATION SecurityInformation,
                             PSECURITY_DESCRIPTOR pSecurityDescriptor);

// ---- the process token ----
#define TOKEN_ASSIGN_PRIMARY 0x0001
#define TOKEN_DUPLICATE 0x0002
#define TOKEN_IMPERSONATE 0x0004
#define TOKEN_QUERY 0x0008
#define TOKEN_QUERY_SOURCE 0x0010
#define TOKEN_ADJUST_PRIVILEGES 0x0020
#define TOKEN_ADJUST_GROUPS 0x0040
#define TOKEN_ADJUST_DEFAULT 0x0080
#define TOKEN_READ (TOKEN_QUERY | STANDARD_RIGHTS_READ)
#define SE_PRIVILEGE_ENABLED_BY_DEFAULT 0x00000001L
#define SE_PRIVILEGE_ENABLED 0x00000002L
#define SE_PRIVILEGE_REMOVED 0x00000004L
#define SE_GROUP_MANDATORY 0x00000001L
#define SE_GROUP_ENABLED_BY_DEFAULT 0x00000002L
#define SE_GROUP_ENABLED 0x00000004L
#define SE_GROUP_OWNER 0x00000008L
#define SE_GROUP_USE_FOR_DENY_ONLY 0x00000010L
#define SE_TAKE_OWNERSHIP_NAME L"SeTakeOwnershipPrivilege"

typedef struct _LUID {
  DWORD LowPart;
  LONG HighPart;
} LUID, *PLUID;
struct _LUID_AND_ATTRIBUTES {
  LUID Luid;
  DWORD Attributes;
};
typedef _LUID_AND_ATTRIBUTES LUID_AND_ATTRIBUTES;
struct _TOKEN_PRIVILEGES {
  DWORD PrivilegeCount;
  LUID_AND_ATTRIBUTES Privileges[1];  // PrivilegeCount of them
};
typedef _TOKEN_PRIVILEGES TOKEN_PRIVILEGES, *PTOKEN_PRIVILEGES;
struct _SID_AND_ATTRIBUTES {
  PSID Sid;
  DWORD Attributes;
};
typedef _SID_AND_ATTRIBUTES SID_AND_ATTRIBUTES;
// The record's SID lies in the same buffer, behind the record.
typedef struct _TOKEN_USER {
  SID_AND_ATTRIBUTES User;
} TOKEN_USER, *PTOKEN_USER;
enum _TOKEN_INFORMATION_CLASS {
  TokenUser = 1,
  TokenGroups,
  TokenPrivileges
};
typedef _TOKEN_INFORMATION_CLASS TOKEN_INFORMATION_CLASS;

// Only the current process's token (GetCurrentProcess()); a handle until CloseHandle.
BOOL WINAPI OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, PHANDLE TokenHandle);
// The well-known privilege names and their values, as on Windows; ERROR_NO_SUCH_PRIVILEGE else.
BOOL WINAPI LookupPrivilegeValueW(LPCWSTR lpSystemName, LPCWSTR lpName, PLUID lpLuid);
// As Windows: needs TOKEN_ADJUST_PRIVILEGES (and TOKEN_QUERY for the previous state). Succeeds
// with last error ERROR_NOT_ALL_ASSIGNED when the token lacks a privilege of the list, 0 when
// all were assigned. The previous state lists the privileges whose state changed, with their
// attributes before; a buffer too small for it fails with ERROR_INSUFFICIENT_BUFFER and changes
// nothing.
BOOL WINAPI AdjustTokenPrivileges(HANDLE TokenHandle, BOOL DisableAllPrivileges, PTOKEN_PRIVILEGES NewState,
                                  DWORD BufferLength, PTOKEN_PRIVILEGES PreviousState, PDWORD ReturnLength);
// TokenUser only; needs TOKEN_QUERY. A buffer too small fails with ERROR_INSUFFICIENT_BUFFER
// and *ReturnLength the size needed.
BOOL WINAPI GetTokenInformation(HANDLE TokenHandle, TOKEN_INFORMATION_CLASS TokenInformationClass,
                                LPVOID TokenInformation, DWORD TokenInformationLength, PDWORD ReturnLength);
