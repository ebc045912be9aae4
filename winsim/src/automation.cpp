// Automation basics of the simulated machine: strings (SysAllocString, SysFreeString) and
// VARIANTs (VariantInit, VariantClear). A string is laid out as on Windows, its length in bytes
// just before its first character; every string made is an entry of the handle table until it
// is freed, and its memory stays until the next fresh machine, so a second free is reported.
#include <windows.h>
#include <oleauto.h>

#include <vector>

#include "com.h"
#include "winsim/machine.h"

namespace winsim {
namespace {

struct AutomationString : Object {
  explicit AutomationString(const std::wstring& text) : chars(text.size() + 2, L'\0') {
    chars[0] = static_cast<WCHAR>(text.size() * sizeof(WCHAR));  // the length prefix
    std::copy(text.begin(), text.end(), chars.begin() + 1);
  }
  BSTR bstr() { return chars.data() + 1; }
  std::wstring text() const { return std::wstring(chars.data() + 1, chars.size() - 2); }
  std::string describe() const override { return "\"" + Narrow(text()) + "\" from SysAllocString"; }
  std::vector<WCHAR> chars;
};

std::vector<std::shared_ptr<Object>>& freedStrings() {
  static std::vector<std::shared_ptr<Object>> f;
  return f;
}

ResetHook hook([] { freedStrings().clear(); });

// The journal text of a string that may have been freed already.
std::wstring stringText(BSTR s) {
  if (!s) return L"(null)";
  auto live = findAs<AutomationString>(s, Kind::Bstr);
  return live ? live->text() : std::wstring(L"(not a live automation string)");
}

void freeString(BSTR s, const char* api) {
  auto live = findObject(s, Kind::Bstr);
  if (removeObject(s, Kind::Bstr, api)) freedStrings().push_back(live);
}

}  // namespace

std::wstring variantText(const VARIANT& v) {
  switch (v.vt) {
    case VT_EMPTY: return L"empty";
    case VT_NULL: return L"null";
    case VT_BSTR: return v.bstrVal ? L"\"" + stringText(v.bstrVal) + L"\"" : L"(null)";
    default: return L"type " + dec(v.vt);
  }
}

bool isAutomationString(BSTR s, const char* api) {
  if (!s || findObject(s, Kind::Bstr)) return true;
  problem(std::string(api) + ": a text that is not an automation string passed as one");
  return false;
}

}  // namespace winsim

using namespace winsim;

BSTR WINAPI SysAllocString(const OLECHAR* psz) {
  StandIn call("SysAllocString", {str(psz)});
  if (!psz || call.fault(psz)) return nullptr;
  auto s = std::make_shared<AutomationString>(psz);
  addObjectAt(s->bstr(), Kind::Bstr, s);
  return s->bstr();
}

void WINAPI SysFreeString(BSTR bstrString) {
  Guard g(machineLock());
  StandIn call("SysFreeString", {stringText(bstrString)});
  if (bstrString) freeString(bstrString, "SysFreeString");
}

void WINAPI VariantInit(VARIANTARG* pvarg) {
  StandIn call("VariantInit", {});
  pvarg->vt = VT_EMPTY;
}

HRESULT WINAPI VariantClear(VARIANTARG* pvarg) {
  StandIn call("VariantClear", {variantText(*pvarg)});
  if (auto hr = call.fault()) return *hr;
  switch (pvarg->vt) {
    case VT_EMPTY: case VT_NULL: case VT_I2: case VT_I4: case VT_ERROR: case VT_BOOL:
      break;
    case VT_BSTR:
      if (pvarg->bstrVal) freeString(pvarg->bstrVal, "VariantClear");
      break;
    case VT_UNKNOWN:
      if (pvarg->punkVal) pvarg->punkVal->Release();
      break;
    case VT_DISPATCH:
      if (pvarg->pdispVal) pvarg->pdispVal->Release();
      break;
    default:
      return DISP_E_BADVARTYPE;
  }
  pvarg->vt = VT_EMPTY;
  return S_OK;
}
