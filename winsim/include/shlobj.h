// Stand-in of <shlobj.h>: the shell's special folders (definitions in winsim/src/folders.cpp)
// and shell links (winsim/src/shell_link.cpp). A folder is known by its CSIDL; the fault target
// of both folder calls is that number in decimal ("23"), without the flag bits.
#pragma once

#include "objbase.h"

#define CSIDL_COMMON_STARTMENU 22         // all users' Start menu
#define CSIDL_COMMON_PROGRAMS 23          // all users' Start-menu programs
#define CSIDL_COMMON_APPDATA 35           // all users' application data
#define CSIDL_PROGRAM_FILES 38            // Program Files (as this process sees it)
#define CSIDL_PROGRAM_FILESX86 42         // the 32-bit Program Files
#define CSIDL_PROGRAM_FILES_COMMON 43     // Common Files
#define CSIDL_PROGRAM_FILES_COMMONX86 44  // the 32-bit Common Files
#define CSIDL_FLAG_DONT_VERIFY 0x4000     // give the path even when the folder is missing
#define CSIDL_FLAG_CREATE 0x8000
#define SHGFP_TYPE_CURRENT 0

// TRUE with the folder's path in pszPath (MAX_PATH characters); FALSE when the machine has no
// such folder. Nothing is created.
BOOL WINAPI SHGetSpecialFolderPathW(HWND hwnd, LPWSTR pszPath, int csidl, BOOL fCreate);
// S_OK with the folder's path in pszPath (MAX_PATH characters); E_FAIL when the machine has no
// such folder.
HRESULT WINAPI SHGetFolderPathW(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPWSTR pszPath);

// ---- shell links (shell_link.cpp) ----
// The shell-link class, registered with COM: one object answers for IShellLinkW and
// IPersistFile. Each interface declares the real members in the real order up to the last one
// the product calls. Journal names: "ShellLink::QueryInterface" (fault target: the IID),
// "ShellLink::AddRef", "ShellLink::Release", "IPersistFile::Load" and "IShellLinkW::GetPath"
// (fault target of both: the link file's path).
extern const CLSID CLSID_ShellLink;
extern const IID IID_IShellLinkW;
extern const IID IID_IPersistFile;

#define STGM_READ 0x00000000L  // objbase.h on Windows
#define SLGP_SHORTPATH 0x1
#define SLGP_UNCPRIORITY 0x2
#define SLGP_RAWPATH 0x4  // the target as stored: environment-variable references unexpanded

// The link's target: at most cch characters with the null (a longer one is cut); S_OK, or
// S_FALSE and an empty text when the link has no file target.
struct IShellLinkW : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetPath(LPWSTR pszFile, int cch, WIN32_FIND_DATAW* pfd, DWORD fFlags) = 0;
};

struct IPersist : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetClassID(CLSID* pClassID) = 0;
};

// Load reads a link file: HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when there is no such file,
// E_FAIL when the file is not a shell link.
struct IPersistFile : IPersist {
  virtual HRESULT STDMETHODCALLTYPE IsDirty() = 0;
  virtual HRESULT STDMETHODCALLTYPE Load(LPCOLESTR pszFileName, DWORD dwMode) = 0;
};
