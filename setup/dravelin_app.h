// Setup's application object. Setup has no window: InitInstance does its whole job on the
// main thread and returns, and the framework then ends the program with exit code 0.
#pragma once

#include <afxwin.h>

class CDravelinApp : public CWinApp {
 public:
  CDravelinApp();
  ~CDravelinApp() override;

  DECLARE_MESSAGE_MAP()

  // Logs its start; removes the earlier release found among the installed programs, step by
  // step when it is older than "2.0.4", else by the Windows Installer (started by its full path
  // in the system folder, and not at all when that path cannot be formed); logs and opens the
  // package "data\409.msi" beside Setup with Setup's command line. Opens nothing when Setup's
  // own path cannot be read whole. Always TRUE, with no main window.
  BOOL InitInstance() override;
};

extern CDravelinApp theApp;
