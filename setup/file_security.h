// Forcing ownership and access on one file or folder, for the removal of an earlier release.
#pragma once

#include <windows.h>

// Makes the user of the process token the owner of the file or folder `path`, with the
// take-ownership privilege enabled in the process token for it. Returns 1 when the owner was
// written, else 0. After a success the privilege stays enabled; after a failure it is back in
// the state it had before the call, and every other privilege keeps its state. The token is
// closed on every path.
int TakeFileOwnership(LPCWSTR path);

// Replaces the access list of the file or folder `path` by a single entry that allows
// `accessMask` to the account named `accountName` on this computer, with no inheritance flags.
// Returns 1 when the new list was written, else 0 (the account unknown, the list refused).
// The list is allocated for the call and freed on every path; when memory runs out the
// framework's out-of-memory exception (CMemoryException*) is thrown.
int GrantFileAccess(LPCWSTR path, LPCWSTR accountName, DWORD accessMask);
