// The shell link object: IShellLinkA's fields, kept in a ".lnk" file
// through IPersistFile.
#include "shell/shell_link.h"

#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/utf.h"
#include "shell/link_file.h"

namespace hb::shell {
namespace {

// IPersist's identifier, as the platform publishes it.
constexpr IID kIidPersist = {0x0000010C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// Link files are small; anything larger is not one.
constexpr std::streamsize kMaxLinkFile = 1 << 20;

// Text that does not fit is cut, and the result is still S_OK. cch includes the terminator:
// "abcdef" with cch 4 gives "abc". Without room for at least the terminator nothing is written.
HRESULT copy_text(const std::string& text, LPSTR out, int cch) {
  if (!out || cch <= 0) return E_INVALIDARG;
  const size_t n = std::min(text.size(), static_cast<size_t>(cch - 1));
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return S_OK;
}

// The copy is the receiver's to release with CoTaskMemFree. The extra unit carries the terminator,
// so empty text still gets an allocation; null means that the allocation failed.
LPOLESTR task_copy(const std::string& text) {
  const std::u16string wide = hb::widen(text);
  auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(OLECHAR)));
  if (copy) std::memcpy(copy, wide.c_str(), (wide.size() + 1) * sizeof(OLECHAR));
  return copy;
}

// Null is refused before the assignment, so the field keeps its old text.
HRESULT keep(std::string& field, LPCSTR text) {
  if (!text) return E_INVALIDARG;
  field = text;
  return S_OK;
}

// One object behind two interfaces, sharing one set of fields and one reference count. Setters
// change link_ and mark it dirty, Load replaces it whole, and Save writes it out. The destructor
// is private, so the object must live on the heap and end through Release.
class shell_link final : public IShellLinkA, public IPersistFile {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // Both bases carry an IUnknown, so one must be picked. COM tells objects apart by this
    // pointer, so IUnknown has to give the same one however it is asked for.
    if (riid == IID_IUnknown || riid == IID_IShellLinkA) *ppv = static_cast<IShellLinkA*>(this);
    else if (riid == IID_IPersistFile || riid == kIidPersist) *ppv = static_cast<IPersistFile*>(this);
    else return E_NOINTERFACE;
    // The pointer handed out carries its own reference; an unknown interface has already returned
    // and adds none.
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because no member may be touched after the delete.
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  // IShellLinkA
  HRESULT STDMETHODCALLTYPE GetPath(LPSTR out, int cch, WIN32_FIND_DATAA* fd, DWORD) override {
    // The find data is only zeroed, never filled from the target, and this happens even when the
    // text buffer is then refused.
    if (fd) std::memset(fd, 0, sizeof *fd);
    HRESULT hr = copy_text(link_.path, out, cch);
    // An empty path still puts "" in the buffer, but S_FALSE tells the caller that no path is set.
    return FAILED(hr) ? hr : (link_.path.empty() ? S_FALSE : S_OK);
  }
  HRESULT STDMETHODCALLTYPE GetIDList(LPITEMIDLIST* ppidl) override {
    if (ppidl) *ppidl = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetIDList(LPCITEMIDLIST) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDescription(LPSTR out, int cch) override { return copy_text(link_.description, out, cch); }
  HRESULT STDMETHODCALLTYPE SetDescription(LPCSTR text) override { return changed(keep(link_.description, text)); }
  HRESULT STDMETHODCALLTYPE GetWorkingDirectory(LPSTR out, int cch) override { return copy_text(link_.working_dir, out, cch); }
  HRESULT STDMETHODCALLTYPE SetWorkingDirectory(LPCSTR text) override { return changed(keep(link_.working_dir, text)); }
  HRESULT STDMETHODCALLTYPE GetArguments(LPSTR out, int cch) override { return copy_text(link_.arguments, out, cch); }
  HRESULT STDMETHODCALLTYPE SetArguments(LPCSTR text) override { return changed(keep(link_.arguments, text)); }
  HRESULT STDMETHODCALLTYPE GetHotkey(WORD* key) override {
    if (!key) return E_POINTER;
    *key = link_.hotkey;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetHotkey(WORD key) override {
    link_.hotkey = key;
    return changed(S_OK);
  }
  HRESULT STDMETHODCALLTYPE GetShowCmd(int* cmd) override {
    if (!cmd) return E_POINTER;
    *cmd = link_.show_cmd;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetShowCmd(int cmd) override {
    link_.show_cmd = cmd;
    return changed(S_OK);
  }
  HRESULT STDMETHODCALLTYPE GetIconLocation(LPSTR out, int cch, int* index) override {
    if (!index) return E_POINTER;
    *index = link_.icon_index;
    return copy_text(link_.icon_path, out, cch);
  }
  HRESULT STDMETHODCALLTYPE SetIconLocation(LPCSTR path, int index) override {
    // The index is stored first; that is harmless because a null path becomes "" and keep cannot
    // refuse it.
    link_.icon_index = index;
    return changed(keep(link_.icon_path, path ? path : ""));
  }
  HRESULT STDMETHODCALLTYPE SetRelativePath(LPCSTR, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Resolve(HWND, DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetPath(LPCSTR path) override { return changed(keep(link_.path, path)); }

  // IPersistFile
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* id) override {
    if (!id) return E_POINTER;
    *id = CLSID_ShellLink;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
  HRESULT STDMETHODCALLTYPE Load(LPCOLESTR name, DWORD) override;
  HRESULT STDMETHODCALLTYPE Save(LPCOLESTR name, BOOL remember) override;
  HRESULT STDMETHODCALLTYPE SaveCompleted(LPCOLESTR) override { return S_OK; }
  // Before any Load or remembered Save the result is an empty string with S_FALSE, which the
  // caller must free all the same.
  HRESULT STDMETHODCALLTYPE GetCurFile(LPOLESTR* name) override {
    if (!name) return E_POINTER;
    *name = task_copy(file_);
    if (!*name) return E_OUTOFMEMORY;
    return file_.empty() ? S_FALSE : S_OK;
  }

 private:
  ~shell_link() = default;
  // Passes the result through, so a refused change leaves the dirty mark as it was.
  HRESULT changed(HRESULT hr) {
    if (SUCCEEDED(hr)) dirty_ = true;
    return hr;
  }

  // Starts at 1 for the creator; create_shell_link gives that reference up.
  std::atomic<ULONG> refs_{1};
  link_fields link_;
  std::string file_;
  bool dirty_ = false;
};

// A link file is read from wherever it lies: only whole, sound links load.
HRESULT shell_link::Load(LPCOLESTR name, DWORD) {
  if (!name) return E_INVALIDARG;
  const std::string path = hb::narrow(name);
  std::ifstream in(path, std::ios::binary);
  if (!in) return STG_E_FILENOTFOUND;
  std::vector<uint8_t> bytes;
  char chunk[4096];
  // The last, shorter chunk makes read fail but still holds data, hence the gcount test. A file of
  // 5000 bytes gives 4096, then 904, then 0, which ends the loop.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    // Tested within the loop, so a source that never ends is given up at most one chunk past the
    // limit.
    if (static_cast<std::streamsize>(bytes.size()) > kMaxLinkFile) return E_FAIL;
  }
  // Decoded into a separate value, so a refused file leaves the fields, the current name and the
  // dirty mark untouched.
  auto link = decode_link(bytes);
  if (!link) return E_FAIL;
  link_ = std::move(*link);
  file_ = path;
  dirty_ = false;
  return S_OK;
}

HRESULT shell_link::Save(LPCOLESTR name, BOOL remember) {
  const std::string path = name ? hb::narrow(name) : file_;
  if (path.empty()) return E_INVALIDARG;
  const std::vector<uint8_t> bytes = encode_link(link_);
  {
    // Truncating matters when a shorter link replaces a longer one: no old bytes stay behind it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out || !out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
      return STG_E_WRITEFAULT;
  }
  // A named save without remember writes a copy only: the current file stays the same and the
  // object stays dirty.
  if (!name || remember) {
    file_ = path;
    dirty_ = false;
  }
  return S_OK;
}

}  // namespace

// The new object holds one reference and a successful query adds another. The Release then leaves
// the caller's reference alone, or deletes the object when the query failed, so both outcomes take
// the same path.
HRESULT create_shell_link(REFIID riid, void** ppv) {
  auto* link = new shell_link;
  HRESULT hr = static_cast<IShellLinkA*>(link)->QueryInterface(riid, ppv);
  static_cast<IShellLinkA*>(link)->Release();
  return hr;
}

}  // namespace hb::shell
