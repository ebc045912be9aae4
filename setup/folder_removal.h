// Forced removal of a folder tree: the installation folder of an earlier release.
#pragma once

#include <windows.h>

// Deletes the folder `path` (given without a trailing backslash) with everything in it, even
// where files are read-only or carry access lists that refuse it. The tree is walked depth
// first in the order the file system lists it; every entry, and last the folder itself, has its
// read-only bit cleared, is given to the process user (TakeFileOwnership) and full access for
// the built-in Administrators group (GrantFileAccess, under the group's local name; no grant
// when that name cannot be had), and is then deleted or walked. Links are removed as links and
// never walked. Whatever cannot be deleted stays, and so do the folders above it.
// Left alone: a path of 3 characters or fewer (logged as refused), a folder that cannot be listed
// (nothing logged), an entry whose path or search pattern would not fit 1023 characters, an entry
// whose name ends in a dot or a blank unless `path` is in the extended form "\\?\" (Windows
// would read its path as another object's), and a folder more than kRemoveFolderDepth levels
// below `path`, with the folders above them.
void RemoveFolder(LPCWSTR path);

// Writes the line of a folder that is not removed: "RemoveFolder, ignore ", the path between
// double quotes, " folder" and a line end. RemoveFolder writes it for a path it leaves alone;
// so does the removal of an early release for a folder that is no installation folder.
void LogRefusedFolder(LPCWSTR path);

// How many levels below its folder RemoveFolder walks. Each level holds a search and under 4 KB
// of stack (under 0.5 MB for the deepest walk); deeper trees can only be made with
// extended-length paths.
const int kRemoveFolderDepth = 128;
