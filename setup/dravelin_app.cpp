// Setup's application object and its one-shot flow.
#include "dravelin_app.h"

#include <shellapi.h>

#include "debug_log.h"
#include "package_removal.h"
#include "previous_version.h"
#include "product.h"

namespace {

constexpr DWORD kModulePathSize = 1024;

// Sets `folder` to Setup's own folder, without a trailing backslash. False, with `folder`
// empty, when Setup's own path cannot be read whole.
bool ReadOwnFolder(CString& folder) {
  LPWSTR buffer = folder.GetBuffer(kModulePathSize);
  DWORD length = GetModuleFileNameW(nullptr, buffer, kModulePathSize);
  bool whole = length > 0 && length < kModulePathSize;
  folder.ReleaseBuffer(whole ? -1 : 0);
  folder = folder.Left(folder.ReverseFind(L'\\'));
  return whole;
}

}  // namespace

CDravelinApp theApp;

BEGIN_MESSAGE_MAP(CDravelinApp, CWinApp)
  ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CDravelinApp::CDravelinApp() : CWinApp(nullptr) {}

CDravelinApp::~CDravelinApp() = default;

BOOL CDravelinApp::InitInstance() {
  WriteDebugLog(L"Start Dravelin\n");
  CString version;
  CString keyPath;
  if (FindPreviousVersion(version, keyPath)) {
    WriteDebugLog(L"Need to remove previous version\n");
    if (IsVersionOlder(version, PRODUCT_VERSION_THRESHOLD)) {
      WriteDebugLog(L"Remove InstallShield-based package");
      RemoveInstallShieldPackage(keyPath);
    } else {
      WriteDebugLog(L"Remove MSI-based package");
      RemoveMsiPackage();
    }
  }

  WriteDebugLog(L"Install new version\n");
  CString folder;
  bool whole = ReadOwnFolder(folder);
  CString package;
  package.Format(PACKAGE_PATH_FORMAT, folder.GetString());
  WriteDebugLog(L"Try to launch %s\n", package.GetString());
  // A folder that could not be read whole would name "\data\409.msi" at the drive's root,
  // which any user may create: nothing is opened then.
  if (whole) ShellExecuteW(nullptr, L"open", package, m_lpCmdLine, nullptr, SW_SHOW);
  return TRUE;
}
