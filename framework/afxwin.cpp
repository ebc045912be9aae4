// The application object, its message loop and AfxWinMain.
#include "afxwin.h"

namespace {

CWinApp* g_app = nullptr;

const AFX_MSGMAP_ENTRY g_rootEntries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
const AFX_MSGMAP g_rootMap = {nullptr, g_rootEntries};

// Ends the program early on a framework exception: one debug line, and -1 as exit code.
int EndOnException(CException* e, LPCWSTR line) {
  e->Delete();
  OutputDebugStringW(line);
  return -1;
}

}  // namespace

// ---- CCmdTarget ----

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() { return &g_rootMap; }

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// ---- CWinThread ----

CWinThread::CWinThread() : m_pMainWnd(nullptr), m_msgCur() {}

BOOL CWinThread::InitInstance() { return TRUE; }

int CWinThread::Run() {
  for (;;) {
    BOOL got = GetMessageW(&m_msgCur, nullptr, 0, 0);
    if (got == 0) break;
    if (got == -1) {
      m_msgCur = MSG();
      m_msgCur.message = WM_QUIT;
      m_msgCur.wParam = static_cast<WPARAM>(-1);
      break;
    }
    TranslateMessage(&m_msgCur);
    DispatchMessageW(&m_msgCur);
  }
  return ExitInstance();
}

int CWinThread::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

// ---- CWinApp ----

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCWSTR lpszAppName)
    : m_pszAppName(lpszAppName), m_hInstance(nullptr), m_lpCmdLine(nullptr), m_nCmdShow(SW_SHOWNORMAL) {
  g_app = this;
}

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitApplication() { return TRUE; }

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::Run() {
  if (m_pMainWnd == nullptr) PostQuitMessage(0);
  return CWinThread::Run();
}

int CWinApp::ExitInstance() { return CWinThread::ExitInstance(); }

void CWinApp::OnHelp() {}

// ---- start-up ----

CWinApp* AfxGetApp() { return g_app; }

int AfxWinMain(HINSTANCE hInstance, HINSTANCE /*hPrevInstance*/, LPWSTR lpCmdLine, int nCmdShow) {
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return -1;
  app->m_hInstance = hInstance;
  app->m_lpCmdLine = lpCmdLine;
  app->m_nCmdShow = nCmdShow;
  app->m_msgCur = MSG();

  try {
    if (!app->InitApplication()) return -1;
    if (!app->InitInstance()) return app->ExitInstance();
  } catch (CMemoryException* e) {
    return EndOnException(e, L"AfxWinMain: out of memory, the application ends\n");
  } catch (CInvalidArgException* e) {
    return EndOnException(e, L"AfxWinMain: invalid argument, the application ends\n");
  }
  return app->Run();
}
