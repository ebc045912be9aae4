// Shell links on the simulated machine: the shell-link COM class, whose object loads a link
// file (IPersistFile) and hands out its stored target (IShellLinkW).
#include <windows.h>
#include <shlobj.h>

#include <algorithm>

#include "com.h"
#include "winsim/machine.h"

const CLSID CLSID_ShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IShellLinkW = {0x000214F9, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace winsim {
namespace {

// What a link file holds, by the file's path.
struct StoredLink {
  // Returned by GetPath, either as stored or with its variables expanded.
  std::wstring target;
  // Returned by GetPath after the buffer is filled, unless it equals ShellPart::kUsualResult.
  HRESULT result;
};

// Holds at most one entry per path as sameText compares them, because link removes an earlier
// match before it adds.
std::vector<std::pair<std::wstring, StoredLink>>& links() {
  static std::vector<std::pair<std::wstring, StoredLink>> l;
  return l;
}

ResetHook hook([] { links().clear(); });

const StoredLink* findLink(const std::wstring& path) {
  for (const auto& link : links())
    if (sameText(link.first, path)) return &link.second;
  return nullptr;
}

// `text` with each "%NAME%" whose variable is set replaced by its value.
std::wstring expandVariables(const std::wstring& text) {
  std::wstring out;
  size_t at = 0;
  while (at < text.size()) {
    // The closing percent sign is searched from just after the opening one. A lone or unpaired
    // percent sign ends the loop, and the rest of the text is appended unchanged.
    size_t open = text.find(L'%', at), close = open == std::wstring::npos ? open : text.find(L'%', open + 1);
    if (close == std::wstring::npos) break;
    std::wstring name = text.substr(open + 1, close - open - 1);
    std::wstring value = name.empty() ? std::wstring() : machine().system().environment(name);
    out += text.substr(at, open - at);
    if (!value.empty()) {
      out += value;
      at = close + 1;
    } else {
      out += text.substr(open, close - open);
      // An unset or empty name is kept as text, and `at` stays on its closing percent sign so that
      // sign can open the next name. For example, "x%NOPE%HOME%" with only HOME set to "C:\H"
      // gives "x%NOPEC:\H".
      at = close;
    }
  }
  return out + text.substr(at);
}

class ShellLinkObject : public IShellLinkW, public IPersistFile, public SimComObject {
 public:
  ShellLinkObject() : SimComObject("ShellLink") {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (auto hr = fault("ShellLink::QueryInterface", riid)) {
      record("ShellLink::QueryInterface", {guidText(riid)});
      if (out) *out = nullptr;
      return *hr;
    }
    return queryInterfaceCall(riid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return addRefCall(); }
  ULONG STDMETHODCALLTYPE Release() override { return releaseCall(); }

  HRESULT STDMETHODCALLTYPE GetClassID(CLSID*) override { return notSimulated("IPersistFile::GetClassID"); }
  HRESULT STDMETHODCALLTYPE IsDirty() override { return notSimulated("IPersistFile::IsDirty"); }

  HRESULT STDMETHODCALLTYPE Load(LPCOLESTR path, DWORD mode) override {
    const char* api = "IPersistFile::Load";
    StandIn call(api, {str(path), hex(mode)});
    if (!counted(api)) return E_UNEXPECTED;
    if (auto hr = call.fault(str(path))) return *hr;
    if (!path) return E_INVALIDARG;
    // The link file must exist in the file system and also have a stored link. An existing file
    // without one fails with E_FAIL.
    if (!machine().files().exists(path)) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    const StoredLink* link = findLink(path);
    if (!link) return E_FAIL;
    loaded_ = path;
    // The stored link is copied at Load, so a later ShellPart::link for the same path does not
    // change an object that is already loaded.
    link_ = *link;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetPath(LPWSTR file, int cch, WIN32_FIND_DATAW* findData, DWORD flags) override {
    const char* api = "IShellLinkW::GetPath";
    StandIn call(api, {dec(cch), ptr(findData), hex(flags)});
    if (!counted(api)) return E_UNEXPECTED;
    // Faults are matched against the loaded path, which is empty before Load.
    if (auto hr = call.fault(loaded_)) return *hr;
    if (!file || cch <= 0) return E_INVALIDARG;
    std::wstring target = flags & SLGP_RAWPATH ? link_.target : expandVariables(link_.target);
    // Cuts the target so the null still fits. For example, cch 5 and "C:\App.exe" copy "C:\A" and
    // then a null.
    size_t length = std::min(target.size(), static_cast<size_t>(cch - 1));
    std::copy(target.begin(), target.begin() + length, file);
    file[length] = L'\0';
    if (link_.result != ShellPart::kUsualResult) return link_.result;
    // Before any Load the target is empty, so the answer is S_FALSE.
    return target.empty() ? S_FALSE : S_OK;
  }

 protected:
  void* interfaceFor(REFIID riid) override {
    // IUnknown is handed out through the IShellLinkW base, so every query for it yields the same
    // pointer.
    if (riid == kIidUnknown || riid == IID_IShellLinkW) return static_cast<IShellLinkW*>(this);
    if (riid == IID_IPersistFile) return static_cast<IPersistFile*>(this);
    return nullptr;
  }

 private:
  HRESULT notSimulated(const char* method) {
    problem(std::string(method) + " is not simulated");
    return E_NOTIMPL;
  }

  std::wstring loaded_;  // the link file loaded, empty before
  StoredLink link_{L"", ShellPart::kUsualResult};
};

// Each creation through the class makes a new object.
ComClass shellLink(CLSID_ShellLink, [](REFIID riid, void** out) { return makeComObject<ShellLinkObject>()->hand(riid, out); });

}  // namespace

ShellPart& ShellPart::link(const std::wstring& path, const std::wstring& target, HRESULT result) {
  Guard g(machineLock());
  // Stages the path as a file, which Load requires to exist.
  machine().files().file(path);
  auto& all = links();
  all.erase(std::remove_if(all.begin(), all.end(), [&](const auto& link) { return sameText(link.first, path); }),
            all.end());
  all.emplace_back(path, StoredLink{target, result});
  return *this;
}

}  // namespace winsim
