// The application framework as Setup uses it: the application object and its start-up, the
// message map, and the framework's string.
//
// A program defines one static object of a class derived from CWinApp. The framework's entry
// wWinMain forms the command line less the program name and hands it to AfxWinMain, which
// stores it with the instance handle and show command in that object, calls InitApplication,
// InitInstance and, when InitInstance succeeds, Run; its result is the process exit code.
#pragma once

#include <windows.h>

#include "afx.h"
#include "afxstr.h"

// ---- message map ----

#define ID_HELP 0xE146
#define CN_COMMAND 0

class CCmdTarget;
typedef void (CCmdTarget::*AFX_PMSG)();

// How an entry's handler is called.
enum AfxSig : UINT_PTR {
  AfxSig_end = 0,    // the end marker
  AfxSigCmd_v = 1,   // a command handler: void (), no arguments
};

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // WM_COMMAND for a command
  UINT nCode;     // the notification code, CN_COMMAND (0) for a command
  UINT nID;       // the first and last command identifier served
  UINT nLastID;
  UINT_PTR nSig;  // AfxSig; AfxSig_end marks the end of the entries
  AFX_PMSG pfn;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();  // the base class's map; null for the root
  const AFX_MSGMAP_ENTRY* lpEntries;     // ends with the end marker
};

// In a class: its map, reached through the virtual GetMessageMap or the static
// GetThisMessageMap.
#define DECLARE_MESSAGE_MAP()                   \
 public:                                        \
  static const AFX_MSGMAP* GetThisMessageMap(); \
  const AFX_MSGMAP* GetMessageMap() const override;

// In the class's source file: BEGIN_MESSAGE_MAP, its entries, END_MESSAGE_MAP.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                         \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }   \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                    \
    typedef baseClass TheBaseClass;                                                    \
    static const AFX_MSGMAP_ENTRY entries[] = {
#define ON_COMMAND(id, memberFxn) \
  {WM_COMMAND, CN_COMMAND, (id), (id), AfxSigCmd_v, static_cast<AFX_PMSG>(memberFxn)},
#define END_MESSAGE_MAP()                                                          \
  {0, 0, 0, 0, AfxSig_end, nullptr}};                                              \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, entries}; \
  return &messageMap;                                                              \
  }

// ---- classes ----

class CWnd;

class CCmdTarget : public CObject {
 public:
  // The root map: no base, no entries.
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
};

class CWinThread : public CCmdTarget {
 public:
  CWinThread();

  virtual BOOL InitInstance();
  // The message loop: GetMessageW, TranslateMessage, DispatchMessageW until the quit message
  // (or a failing GetMessageW, taken as a quit with code -1); returns ExitInstance's result.
  virtual int Run();
  // Returns the code of the quit message that ended the loop.
  virtual int ExitInstance();

  CWnd* m_pMainWnd;  // the framework's windows are not built: always null
  MSG m_msgCur;      // the message the loop retrieved last
};

class CWinApp : public CWinThread {
 public:
  // Registers the object as the program's application object (AfxGetApp).
  explicit CWinApp(LPCWSTR lpszAppName = nullptr);
  ~CWinApp() override;

  virtual BOOL InitApplication();  // TRUE
  BOOL InitInstance() override;    // TRUE
  // With no main window, posts the quit message with code 0 first; then the message loop.
  int Run() override;
  // Saves nothing; the quit message's code.
  int ExitInstance() override;

  // The help command. The framework has no help file to show: it does nothing.
  void OnHelp();

  LPCWSTR m_pszAppName;
  HINSTANCE m_hInstance;
  LPWSTR m_lpCmdLine;  // the command line less the program name and the blanks after it
  int m_nCmdShow;

  DECLARE_MESSAGE_MAP()
};

// ---- start-up ----

// The program's application object, or null when none was constructed.
CWinApp* AfxGetApp();

// Runs the application object: stores the instance, command line and show command in it,
// then InitApplication, InitInstance and, when both succeed, Run. Returns Run's result, or
// ExitInstance's when InitInstance fails, or -1 when there is no application object or
// InitApplication fails. An out-of-memory or invalid-argument exception of the framework that
// leaves InitApplication or InitInstance ends the program here: one debug line names it, and
// the result is -1.
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow);

// The command line less the program name: the leading token, which ends at the first character
// at or below U+0020 outside double quotes (each double quote switches between inside and
// outside), and then every character from U+0001 to U+0020. Points into `commandLine`.
LPWSTR AfxSkipProgramName(LPWSTR commandLine);

// The program's entry: AfxWinMain with the command line formed by AfxSkipProgramName from
// GetCommandLineW (the lpCmdLine that the run-time start-up passes is not used).
extern "C" int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine,
                               int nShowCmd);
