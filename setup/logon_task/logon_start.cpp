// Deletes one scheduled task by name from the Task Scheduler's root folder, on a worker
// thread that brings COM up and down for itself, so that the caller's apartment never matters.
// Uses nothing of the application framework: plain Win32 and COM.
#include "logon_start.h"

#include <objbase.h>
#include <oleauto.h>
#include <taskschd.h>

// The Task Scheduler 2.0 identifiers, defined here from their published values, so that Setup
// needs no import library for them.
const CLSID CLSID_TaskScheduler = {0x0f87369f, 0xa4e5, 0x4cfc, {0xbd, 0x3e, 0x73, 0xe6, 0x15, 0x45, 0x72, 0xdd}};
const IID IID_ITaskService = {0x2faba4c7, 0x4da9, 0x4013, {0x96, 0x97, 0x20, 0xcc, 0x3f, 0xd4, 0x0f, 0x85}};

namespace {

// The diagnostic texts. The log routine discards them; they are kept as the module's own record
// of what each refusal or failure is.
#define LOGON_START_TAG L"<LogonStart> DisableLogonStartup - "
const WCHAR kTextNoName[] = LOGON_START_TAG L"Parameter is invalided";
const WCHAR kTextUnsupported[] = LOGON_START_TAG L"The function is unsupported for this OS";
const WCHAR kTextBusy[] = LOGON_START_TAG L"The module is busy in handling other request";
const WCHAR kTextComFailed[] = LOGON_START_TAG L"CoInitializeEx failed: %x";
const WCHAR kTextSecurityFailed[] = LOGON_START_TAG L"CoInitializeSecurity failed: %x";
const WCHAR kTextServiceFailed[] = LOGON_START_TAG L"Failed to CoCreate an instance of the TaskService class: %x";
const WCHAR kTextConnectFailed[] = LOGON_START_TAG L"ITaskService::Connect failed: %x";
const WCHAR kTextNoRootFolder[] = LOGON_START_TAG L"Cannot get Root Folder pointer: %x";
#undef LOGON_START_TAG

const WCHAR kRootFolder[] = L"\\";
const BYTE kFirstSupportedMajorVersion = 6;

// Non-null while a call is in progress: kGuardClaimed from the moment a call has won the guard
// until its worker thread exists, then that thread's handle until its exit code has been read.
// Claimed and cleared only by interlocked exchanges, so two callers never both pass.
HANDLE g_hWorkerThread = NULL;
// A placeholder that is never used as a handle.
const HANDLE kGuardClaimed = INVALID_HANDLE_VALUE;
// The name handed to the worker; written by the call that holds the guard, before the thread
// is created, and read by that worker only.
LPCWSTR g_pszTaskName = NULL;

// Discards its arguments: the module writes no log.
void WriteLogonStartLog(LPCWSTR, ...) {}

// 1 when the major version of Windows (the low byte of GetVersion) is 6 or more, else 0.
int IsLogonStartSupported() {
  BYTE major = LOBYTE(GetVersion());
  return major >= kFirstSupportedMajorVersion ? 1 : 0;
}

// Connects the service to the local computer under the process's own identity: four empty
// VARIANTs, cleared after the call.
HRESULT ConnectToLocalScheduler(ITaskService* service) {
  VARIANT server, user, domain, password;
  VariantInit(&server);
  VariantInit(&user);
  VariantInit(&domain);
  VariantInit(&password);
  HRESULT hr = service->Connect(server, user, domain, password);
  VariantClear(&server);
  VariantClear(&user);
  VariantClear(&domain);
  VariantClear(&password);
  if (FAILED(hr)) WriteLogonStartLog(kTextConnectFailed, hr);
  return hr;
}

// The root folder into *root (null on failure). A GetFolder that succeeds without a folder
// gives E_POINTER; a path string that cannot be made, E_OUTOFMEMORY.
HRESULT GetRootFolder(ITaskService* service, ITaskFolder** root) {
  *root = NULL;
  BSTR path = SysAllocString(kRootFolder);
  if (path == NULL) return E_OUTOFMEMORY;
  HRESULT hr = service->GetFolder(path, root);
  SysFreeString(path);
  if (*root != NULL) return S_OK;
  WriteLogonStartLog(kTextNoRootFolder, hr);
  return FAILED(hr) ? hr : E_POINTER;
}

// Asks the folder to delete the task g_pszTaskName; its answer is not looked at. E_OUTOFMEMORY
// when the name string cannot be made, else S_OK.
HRESULT AskDeletion(ITaskFolder* folder) {
  BSTR name = SysAllocString(g_pszTaskName);
  if (name == NULL) return E_OUTOFMEMORY;
  folder->DeleteTask(name, 0);
  SysFreeString(name);
  return S_OK;
}

// With COM up on this thread: the service, its connection, the root folder and the deletion.
// Releases the service, then the folder.
HRESULT DeleteFromRootFolder() {
  ITaskService* service = NULL;
  HRESULT hr = CoCreateInstance(CLSID_TaskScheduler, NULL, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                reinterpret_cast<void**>(&service));
  if (FAILED(hr)) {
    WriteLogonStartLog(kTextServiceFailed, hr);
    return hr;
  }
  ITaskFolder* root = NULL;
  hr = ConnectToLocalScheduler(service);
  if (SUCCEEDED(hr)) hr = GetRootFolder(service, &root);
  if (SUCCEEDED(hr)) hr = AskDeletion(root);
  service->Release();
  if (root != NULL) root->Release();
  return hr;
}

// Sets the security of the process for the calls to the Task Scheduler; security set before
// (RPC_E_TOO_LATE) is fine.
HRESULT SecureProcess() {
  HRESULT hr = CoInitializeSecurity(NULL, -1, NULL, NULL, RPC_C_AUTHN_LEVEL_PKT_PRIVACY, RPC_C_IMP_LEVEL_IMPERSONATE,
                                    NULL, EOAC_NONE, NULL);
  if (hr == RPC_E_TOO_LATE) return S_OK;
  if (FAILED(hr)) WriteLogonStartLog(kTextSecurityFailed, hr);
  return hr;
}

// The worker: enters the multithreaded apartment (COM already there in another model is left
// to whoever set it up), asks for the deletion, and undoes its own initialisation of COM.
// Its exit code is 0, or the HRESULT of the step that failed.
DWORD WINAPI DisableLogonStartupThreadProc(LPVOID) {
  HRESULT hr = CoInitializeEx(NULL, COINIT_MULTITHREADED);
  if (FAILED(hr) && hr != RPC_E_CHANGED_MODE) {
    WriteLogonStartLog(kTextComFailed, hr);
    return static_cast<DWORD>(hr);
  }
  BOOL ownsCom = SUCCEEDED(hr);           // this thread's initialisation is to be undone
  BOOL securityDue = (hr != S_FALSE);     // COM was up in this model already: so is its security
  hr = securityDue ? SecureProcess() : S_OK;
  if (SUCCEEDED(hr)) hr = DeleteFromRootFolder();
  if (ownsCom) CoUninitialize();
  return static_cast<DWORD>(hr);
}

// The result of a worker thread that could not be created: the creation's error as an HRESULT.
int ThreadCreationFailure() {
  DWORD error = GetLastError();
  return error != ERROR_SUCCESS ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

}  // namespace

int DisableLogonStartup(LPCWSTR taskName) {
  if (taskName == NULL) {
    WriteLogonStartLog(kTextNoName);
    return -1;
  }
  if (!IsLogonStartSupported()) {
    WriteLogonStartLog(kTextUnsupported);
    return -1;
  }
  if (InterlockedCompareExchangePointer(&g_hWorkerThread, kGuardClaimed, NULL) != NULL) {
    WriteLogonStartLog(kTextBusy);
    return -1;
  }
  g_pszTaskName = taskName;

  DWORD threadId = 0;
  HANDLE thread = CreateThread(NULL, 0, DisableLogonStartupThreadProc, NULL, 0, &threadId);
  if (thread == NULL) {
    int result = ThreadCreationFailure();
    InterlockedExchangePointer(&g_hWorkerThread, NULL);
    return result;
  }
  InterlockedExchangePointer(&g_hWorkerThread, thread);

  WaitForSingleObject(thread, INFINITE);
  DWORD exitCode = 0;
  GetExitCodeThread(thread, &exitCode);
  CloseHandle(thread);
  InterlockedExchangePointer(&g_hWorkerThread, NULL);
  return static_cast<int>(exitCode);
}
