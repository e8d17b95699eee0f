// A test band module: a vertical Explorer bar registered as a browser bar's
// module registers itself, which writes every call it gets to
// "test_band.log" in the machine root. Its window shows the pages whose
// documents completed; it watches the bar frame's edge as a bar that keeps
// its width does.
#include <windows.h>
#include <exdisp.h>
#include <exdispid.h>
#include <shlobj.h>

#include <atomic>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include "call_log.h"
#include "test_band_ids.h"

namespace {

using hb::host::log_call;
void note(const std::string& line) { log_call(hbtest::kTestBandLog, line); }

HINSTANCE g_instance = nullptr;
// Live bands and class factories are counted together, and LockServer calls apart. DllCanUnloadNow
// wants both counts at zero, so a new COM class in this module has to count itself the same way.
std::atomic<int> g_objects{0}, g_locks{0};
// Switches set through the exported TestBand functions at the end: g_hold keeps the module loaded,
// g_pinned stops resizing at the frame's right edge, and g_cancel makes Invoke cancel navigations.
// They belong to the module, so they outlive any single band.
bool g_hold = false, g_pinned = false, g_cancel = false;

std::string hex(HRESULT hr) {
  // Ten characters and the terminator fit easily: E_FAIL becomes "0x80004005".
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(hr));
  return text;
}

std::string narrow(const OLECHAR* text, UINT length) {
  // One UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair needs four for its two
  // units, so length * 3 is enough. Two units, for example, get 7 bytes with the spare one.
  std::string out(length * 3 + 1, '\0');
  // WideCharToMultiByte treats a zero length as an error, so empty text skips the call. A failed
  // conversion also returns 0 and ends as an empty string.
  int n = length ? WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(),
                                       static_cast<int>(out.size()), nullptr, nullptr)
                 : 0;
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}
// SysStringLen gives 0 for a null BSTR, so null and empty both come out as an empty string.
std::string narrow(BSTR text) { return narrow(text, SysStringLen(text)); }

// Makes a BSTR that the caller must free with SysFreeString. Text that needs more than 255 wide
// characters, terminator included, fails to convert and yields an empty BSTR.
BSTR bstr(const char* text) {
  OLECHAR wide[256] = {};
  int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, 255);
  // With a length of -1 the converted count includes the terminator, so "ab" returns 3 and the
  // BSTR gets length 2.
  return SysAllocStringLen(wide, n > 0 ? static_cast<UINT>(n - 1) : 0);
}

// An event argument as the log writes it (the forms the stand-in's fire step takes).
std::string argument(const VARIANT& v) {
  // Only the type is written for an object or a cancel flag, since a pointer would differ from run
  // to run and make logs impossible to compare.
  if (v.vt == VT_DISPATCH) return "disp";
  if (v.vt == (VT_BOOL | VT_BYREF)) return "cancel";
  if (v.vt == VT_BSTR) return "text:" + narrow(v.bstrVal);
  if (v.vt == VT_I4) return "int:" + std::to_string(v.lVal);
  // Browser events pass values such as the URL as a pointer to another VARIANT. One level is
  // followed, and the "ref" prefix keeps these apart from values passed directly. A null pointer
  // falls through to the plain "vt:" form.
  if (v.vt == (VT_VARIANT | VT_BYREF) && v.pvarVal) {
    const VARIANT& r = *v.pvarVal;
    if (r.vt == VT_BSTR) return "ref:" + narrow(r.bstrVal);
    if (r.vt == VT_I4) return "ref-int:" + std::to_string(r.lVal);
    if (r.vt == VT_EMPTY) return "ref-empty";
    return "ref-vt:" + std::to_string(r.vt);
  }
  return "vt:" + std::to_string(v.vt);
}

// The pages the band's window lists.
std::vector<std::string> g_pages;

LRESULT CALLBACK band_window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // The message is only noted; it still goes on to DefWindowProcA below.
  if (msg == WM_SYSCOLORCHANGE) note("band window WM_SYSCOLORCHANGE");
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    HBRUSH fill = CreateSolidBrush(RGB(0xE8, 0xF0, 0xFF));
    FillRect(dc, &r, fill);
    DeleteObject(fill);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0x20, 0x30, 0x60));
    int y = 6;
    TextOutA(dc, 6, y, "Test Band", 9);
    // y grows by 18 before each line is drawn, so with the title at 6 the first page lands at 24
    // and the second at 42.
    for (const std::string& page : g_pages) TextOutA(dc, 6, y += 18, page.c_str(), static_cast<int>(page.size()));
    // The device context gets its earlier font back before EndPaint. The stock font itself must
    // not be deleted, unlike the brush above.
    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

// The bar frame's procedure before the band watched it.
WNDPROC g_frame_proc = nullptr;

// Stands in for the frame's window procedure while a band watches it. The earlier procedure
// handles each message first, and just one answer is changed: with g_pinned on, a hit on the right
// sizing edge is reported as HTBORDER, a border that cannot be dragged, so the user cannot change
// the width there.
LRESULT CALLBACK watched_frame_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  LRESULT r = CallWindowProcA(g_frame_proc, hwnd, msg, wparam, lparam);
  if (msg == WM_NCHITTEST && r == HTRIGHT && g_pinned) return HTBORDER;
  return r;
}

// The band object the host talks to. SetSite connects it to the browser and builds its window,
// ShowDW shows or hides that window, and CloseDW undoes the event connection, the frame watch and
// the window. Browser events arrive through Invoke, and the menu commands drive the browser in
// return.
class test_band final : public IObjectWithSite,
                        public IDeskBand,
                        public IInputObject,
                        public IContextMenu,
                        public IDispatch {
 public:
  test_band() { ++g_objects; }
  ~test_band() { --g_objects; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // Each base brings its own IUnknown, so a bare cast from this would be ambiguous. COM also
    // requires one fixed pointer for IID_IUnknown, and the IObjectWithSite base supplies it.
    // IDeskBand derives from IDockingWindow and IOleWindow, so one pointer serves all three ids.
    if (riid == IID_IUnknown || riid == IID_IObjectWithSite) *ppv = static_cast<IObjectWithSite*>(this);
    else if (riid == IID_IOleWindow || riid == IID_IDockingWindow || riid == IID_IDeskBand)
      *ppv = static_cast<IDeskBand*>(this);
    else if (riid == IID_IInputObject) *ppv = static_cast<IInputObject*>(this);
    else if (riid == IID_IContextMenu) *ppv = static_cast<IContextMenu*>(this);
    else if (riid == IID_IDispatch) *ppv = static_cast<IDispatch*>(this);
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because refs_ no longer exists after delete this.
    ULONG left = --refs_;
    if (!left) {
      note("band released");
      delete this;
    }
    return left;
  }

  HRESULT STDMETHODCALLTYPE SetSite(IUnknown* site) override {
    note(site ? "SetSite site" : "SetSite null");
    // The old site and browser are released before the new ones are stored, so a change of site
    // leaks neither. For a null site this is all that happens; the window and the event connection
    // are left to CloseDW.
    leave_site();
    if (!site) return S_OK;
    site_ = site;
    site_->AddRef();
    HWND parent = nullptr;
    IOleWindow* window = nullptr;
    // The site's window becomes the parent of the band's window. Without it parent stays null,
    // creating a WS_CHILD window fails, and SetSite ends with E_FAIL.
    if (SUCCEEDED(site->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&window)))) {
      window->GetWindow(&parent);
      window->Release();
    }
    IServiceProvider* services = nullptr;
    if (SUCCEEDED(site->QueryInterface(IID_IServiceProvider, reinterpret_cast<void**>(&services)))) {
      HRESULT hr = services->QueryService(SID_SWebBrowserApp, IID_IWebBrowser2, reinterpret_cast<void**>(&browser_));
      note("QueryService -> " + hex(hr));
      services->Release();
    }
    // Has to follow QueryService, because advise() finds the event source through browser_ and
    // returns at once when that is null.
    advise();
    // Created without WS_VISIBLE, so the window stays hidden until ShowDW. The 10 by 10 size is
    // just a start.
    window_ = CreateWindowExA(0, "TestBandWindow", "Test Band", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 10, 10, parent,
                              nullptr, g_instance, nullptr);
    // A hidden stand-in of a bar's side bar control, for the host to find.
    CreateWindowExA(0, "quellor_xppane", "", WS_CHILD, 0, 0, 10, 10, window_, nullptr, g_instance, nullptr);
    // The watched frame is the parent of the site's window, one level above the band's own parent.
    watch_frame(parent ? GetParent(parent) : nullptr);
    return window_ ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE GetSite(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    return site_ ? site_->QueryInterface(riid, ppv) : E_FAIL;
  }

  HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override {
    note("GetWindow");
    if (!out) return E_INVALIDARG;
    *out = window_;
    return window_ ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ShowDW(BOOL show) override {
    note(std::string("ShowDW ") + (show ? "1" : "0"));
    if (window_) ShowWindow(window_, show ? SW_SHOW : SW_HIDE);
    return window_ ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE CloseDW(DWORD reserved) override {
    note("CloseDW " + std::to_string(reserved));
    // Events are cut off before the window goes. The frame also gets its own procedure back here,
    // since it may outlive the band and must not keep calling into this module. Clearing window_
    // makes later GetWindow and ShowDW calls return E_FAIL, and a second CloseDW finds nothing
    // left to undo.
    unadvise();
    watch_frame(nullptr);
    if (window_) DestroyWindow(window_);
    window_ = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ResizeBorderDW(LPCRECT, IUnknown*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetBandInfo(DWORD band, DWORD mode, DESKBANDINFO* info) override;

  HRESULT STDMETHODCALLTYPE UIActivateIO(BOOL activate, LPMSG msg) override {
    note("UIActivateIO " + std::to_string(activate) + " " + (msg ? message_name(msg->message) : "null"));
    if (activate && window_) SetFocus(window_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE HasFocusIO() override { return GetFocus() == window_ ? S_OK : S_FALSE; }
  HRESULT STDMETHODCALLTYPE TranslateAcceleratorIO(LPMSG msg) override {
    note("TranslateAcceleratorIO " + std::string(msg ? message_name(msg->message) : "null"));
    // S_FALSE tells the host that the key was not used, so the host can handle it itself.
    return S_FALSE;
  }

  HRESULT STDMETHODCALLTYPE QueryContextMenu(HMENU menu, UINT index, UINT first, UINT last, UINT flags) override {
    char line[96];
    std::snprintf(line, sizeof line, "QueryContextMenu %u 0x%x 0x%x %u", index, first, last, flags);
    note(line);
    // Two command ids are needed, first and first + 1, and a range with first equal to last holds
    // just one.
    if (!menu || first == last) return E_INVALIDARG;
    InsertMenuA(menu, index, MF_BYPOSITION | MF_STRING, first, "Band Options");
    InsertMenuA(menu, index + 1, MF_BYPOSITION | MF_STRING, first + 1, "Reload Page");
    // The code part of a successful result is the highest id offset used plus one: offsets 0 and 1
    // give 2. The host can then number its next items from first + 2.
    return MAKE_HRESULT(SEVERITY_SUCCESS, 0, 2);
  }
  HRESULT STDMETHODCALLTYPE InvokeCommand(CMINVOKECOMMANDINFO* info) override;
  HRESULT STDMETHODCALLTYPE GetCommandString(UINT_PTR, UINT, UINT*, CHAR*, UINT) override { return E_NOTIMPL; }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                   UINT*) override;

 private:
  static const char* message_name(UINT msg) {
    switch (msg) {
      case WM_LBUTTONDOWN: return "WM_LBUTTONDOWN";
      case WM_RBUTTONDOWN: return "WM_RBUTTONDOWN";
      case WM_KEYDOWN: return "WM_KEYDOWN";
      default: return "other";
    }
  }
  void advise();
  void unadvise();
  void leave_site() {
    if (browser_) browser_->Release();
    if (site_) site_->Release();
    browser_ = nullptr;
    site_ = nullptr;
  }
  // Moves the watch to another frame, or ends it when given null. The former frame's procedure is
  // put back first, because g_frame_proc has a single slot that the new frame's procedure is about
  // to fill.
  void watch_frame(HWND frame) {
    if (watched_ && g_frame_proc) SetWindowLongPtrA(watched_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_frame_proc));
    watched_ = frame;
    g_frame_proc = nullptr;
    if (frame)
      g_frame_proc = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrA(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watched_frame_proc)));
  }

  // Starts at one for the creator, which must call Release once it has handed out its own
  // reference.
  std::atomic<ULONG> refs_{1};
  IUnknown* site_ = nullptr;
  IWebBrowser2* browser_ = nullptr;
  // Holds its own reference, apart from browser_, so unadvise() still works after SetSite(null)
  // has released the browser. cookie_ names the connection to end.
  IConnectionPoint* point_ = nullptr;
  DWORD cookie_ = 0;
  HWND window_ = nullptr;
  HWND watched_ = nullptr;
};

HRESULT test_band::GetBandInfo(DWORD band, DWORD mode, DESKBANDINFO* info) {
  if (!info) return E_INVALIDARG;
  char line[64];
  std::snprintf(line, sizeof line, "GetBandInfo %u %u mask 0x%x", band, mode, info->dwMask);
  note(line);
  // Only the fields whose mask bits the caller set are filled in; the others keep the caller's
  // values.
  if (info->dwMask & DBIM_MINSIZE) info->ptMinSize = {60, 30};
  // A height of -1 means no limit, while the width is capped at the band's own.
  if (info->dwMask & DBIM_MAXSIZE) info->ptMaxSize = {hbtest::kTestBandWidth, -1};
  if (info->dwMask & DBIM_INTEGRAL) info->ptIntegral = {1, 1};
  if (info->dwMask & DBIM_ACTUAL) info->ptActual = {hbtest::kTestBandWidth, 300};
  if (info->dwMask & DBIM_TITLE) {
    const char* title = "Test Band Title";
    // The title has 15 characters, so indexes 0 to 15 copy it together with its terminator.
    for (int i = 0; i <= 15; ++i) info->wszTitle[i] = static_cast<WCHAR>(title[i]);
  }
  if (info->dwMask & DBIM_MODEFLAGS) info->dwModeFlags = DBIMF_VARIABLEHEIGHT;
  if (info->dwMask & DBIM_BKCOLOR) info->crBkgnd = RGB(0xE8, 0xF0, 0xFF);
  return S_OK;
}

HRESULT test_band::InvokeCommand(CMINVOKECOMMANDINFO* info) {
  if (!info) return E_INVALIDARG;
  // lpVerb is either a string or a small number stored in the pointer. String verbs are refused; a
  // number is the offset from the first id given to QueryContextMenu, so 0 is "Band Options" and 1
  // is "Reload Page".
  if (!IS_INTRESOURCE(info->lpVerb)) return E_FAIL;
  UINT offset = LOWORD(reinterpret_cast<ULONG_PTR>(info->lpVerb));
  note("InvokeCommand " + std::to_string(offset));
  if (offset != 1) return offset == 0 ? S_OK : E_FAIL;
  // Reload the page, as a bar's refresh does.
  if (!browser_) return E_FAIL;
  BSTR url = nullptr;
  HRESULT hr = browser_->get_LocationURL(&url);
  if (FAILED(hr)) return hr;
  // Navigate takes its optional arguments as VARIANT pointers. The empty one serves for flags,
  // target frame and post data, and the headers travel as a BSTR.
  VARIANT none, headers;
  VariantInit(&none);
  VariantInit(&headers);
  headers.vt = VT_BSTR;
  headers.bstrVal = bstr(hbtest::kTestBandHeaders);
  hr = browser_->Navigate(url, &none, &none, &none, &headers);
  // Navigate does not take over its input strings, so both are freed here whether or not it
  // succeeded.
  SysFreeString(headers.bstrVal);
  SysFreeString(url);
  note("Navigate -> " + hex(hr));
  return hr;
}

HRESULT test_band::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
  if (!params) return E_INVALIDARG;
  std::string line = "Invoke " + std::to_string(id) + " [";
  // COM stores event arguments last to first, and the log keeps that order. DocumentComplete for
  // about:blank is written as "Invoke 259 [ref:about:blank disp]", with the URL ahead of the
  // browser object.
  for (UINT i = 0; i < params->cArgs; ++i) line += (i ? " " : "") + argument(params->rgvarg[i]);
  note(line + "]");
  // Cancel is the last of BeforeNavigate2's seven parameters and so sits at index 0. The count and
  // type are checked before writing through the pointer.
  if (id == DISPID_BEFORENAVIGATE2 && g_cancel && params->cArgs == 7 && params->rgvarg[0].vt == (VT_BOOL | VT_BYREF))
    *params->rgvarg[0].pboolVal = VARIANT_TRUE;
  if (id == DISPID_DOCUMENTCOMPLETE && params->cArgs >= 1) {
    std::string url = argument(params->rgvarg[0]);
    // Matches the prefix at position 0 only, so "ref-int:5" is not taken for a page. substr(4)
    // drops "ref:" and leaves the URL. The list belongs to the module, so a later band shows these
    // pages too.
    if (url.rfind("ref:", 0) == 0) g_pages.push_back(url.substr(4));
    if (window_) InvalidateRect(window_, nullptr, TRUE);
  }
  return S_OK;
}

void test_band::advise() {
  if (!browser_) return;
  IConnectionPointContainer* container = nullptr;
  if (FAILED(browser_->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)))) return;
  if (SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point_))) {
    // The sink is passed as the IDispatch base because browser events are delivered through
    // Invoke. The source holds a reference to the sink while connected, so the band is not
    // destroyed before unadvise().
    HRESULT hr = point_->Advise(static_cast<IDispatch*>(this), &cookie_);
    note("Advise -> " + hex(hr) + " cookie " + std::to_string(cookie_));
  }
  container->Release();
}

void test_band::unadvise() {
  if (!point_) return;
  HRESULT hr = point_->Unadvise(cookie_);
  note("Unadvise " + std::to_string(cookie_) + " -> " + hex(hr));
  point_->Release();
  point_ = nullptr;
  cookie_ = 0;
}

// Creates a new band on every CreateInstance call. It counts in g_objects like a band, so a
// factory still held by a client keeps the module loaded.
class factory final : public IClassFactory {
 public:
  factory() { ++g_objects; }
  ~factory() { --g_objects; }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = riid == IID_IUnknown || riid == IID_IClassFactory ? this : nullptr;
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --refs_;
    if (!left) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_INVALIDARG;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* band = new test_band;
    HRESULT hr = band->QueryInterface(riid, ppv);
    // Drops the creator's reference. If QueryInterface succeeded, the caller's reference keeps the
    // band alive; if it failed, this deletes the band, and "band released" comes before the
    // CreateInstance line in the log.
    band->Release();
    note("CreateInstance -> " + hex(hr));
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    g_locks += lock ? 1 : -1;
    return S_OK;
  }

 private:
  std::atomic<ULONG> refs_{1};
};

// Registry steps of the module's registration.
bool set_text(HKEY root, const std::string& path, const char* name, const std::string& value) {
  HKEY key = nullptr;
  // Creates any missing keys along the path, so callers need not make the parents first. A null
  // name writes the key's default value.
  if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  // The stored size of a REG_SZ value includes the terminator, hence the added one.
  bool ok = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

const char kBarsKey[] = "Software\\Microsoft\\Internet Explorer\\Explorer Bars";
const char kExtensions[] = "SOFTWARE\\Microsoft\\Internet Explorer\\Extensions";
const char kLayoutKey[] = "Software\\Microsoft\\Internet Explorer\\Toolbar\\WebBrowser";

// The toolbar layout's bar: this band's id, or zeros when it held it.
void set_layout(bool set) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kLayoutKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  BYTE layout[1024];
  DWORD size = sizeof layout, type = 0;
  // The 16-byte id is read and written at offset 532, so a value shorter than 548 bytes is left
  // alone. One longer than the 1024-byte buffer makes the query fail and is left alone too.
  if (RegQueryValueExA(key, "ITBarLayout", nullptr, &type, layout, &size) == ERROR_SUCCESS &&
      size >= 532 + sizeof(CLSID)) {
    CLSID held;
    std::memcpy(&held, layout + 532, sizeof held);
    // Setting replaces whatever id is there, but clearing happens only when the id is this band's,
    // so another bar chosen since then keeps its place.
    if (set || held == hbtest::CLSID_TestBand) {
      CLSID put = set ? hbtest::CLSID_TestBand : CLSID_NULL;
      std::memcpy(layout + 532, &put, sizeof put);
      RegSetValueExA(key, "ITBarLayout", 0, REG_BINARY, layout, size);
    }
  }
  RegCloseKey(key);
}

void delete_keys(HKEY root, const std::string& path, const std::vector<std::string>& below) {
  // RegDeleteKeyA refuses a key that still has subkeys. The list therefore names parents before
  // children and is walked backwards, with path itself deleted last.
  for (auto it = below.rbegin(); it != below.rend(); ++it) RegDeleteKeyA(root, (path + *it).c_str());
  RegDeleteKeyA(root, path.c_str());
}

}  // namespace

HB_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_instance = instance;
    WNDCLASSA wc{};
    wc.lpfnWndProc = band_window_proc;
    wc.hInstance = instance;
    wc.lpszClassName = "TestBandWindow";
    // SetSite creates its windows by these two class names, so both must be registered before a
    // band gets a site. The second class reuses the same structure with another name and
    // procedure.
    RegisterClassA(&wc);
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "quellor_xppane";
    RegisterClassA(&wc);
  } else if (reason == DLL_PROCESS_DETACH) {
    // Windows does not drop a DLL's window classes when the DLL unloads, and a class left behind
    // would point at a procedure that is gone.
    UnregisterClassA("TestBandWindow", instance);
    UnregisterClassA("quellor_xppane", instance);
  }
  return TRUE;
}

HB_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (clsid != hbtest::CLSID_TestBand) return CLASS_E_CLASSNOTAVAILABLE;
  auto* f = new factory;
  HRESULT hr = f->QueryInterface(iid, out);
  // Same pattern as in CreateInstance: the factory survives only if QueryInterface gave the caller
  // a reference.
  f->Release();
  return hr;
}

HB_EXPORT HRESULT DllCanUnloadNow() {
  bool can = g_objects == 0 && g_locks == 0 && !g_hold;
  note(can ? "DllCanUnloadNow -> S_OK" : "DllCanUnloadNow -> S_FALSE");
  return can ? S_OK : S_FALSE;
}

HB_EXPORT HRESULT DllRegisterServer() {
  char path[1024] = {};
  GetModuleFileNameA(g_instance, path, sizeof path);
  std::string cls = std::string("CLSID\\") + hbtest::kTestBandId;
  // The steps stop at the first failure. The category key marks the class as a vertical Explorer
  // bar, and InProcServer32 holds the path this module was loaded from.
  bool ok = set_text(HKEY_CLASSES_ROOT, cls, nullptr, hbtest::kTestBandName) &&
            set_text(HKEY_CLASSES_ROOT, cls + "\\Implemented Categories\\{00021493-0000-0000-C000-000000000046}",
                     nullptr, "") &&
            set_text(HKEY_CLASSES_ROOT, cls + "\\InProcServer32", nullptr, path) &&
            set_text(HKEY_CLASSES_ROOT, cls + "\\InProcServer32", "ThreadingModel", "Apartment");
  if (!ok) return SELFREG_E_CLASS;
  HKEY bars = nullptr;  // the browser's installation made it, or no width is kept
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kBarsKey, 0, KEY_ALL_ACCESS, &bars) == ERROR_SUCCESS) {
    HKEY bar = nullptr;
    if (RegCreateKeyExA(bars, hbtest::kTestBandId, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &bar, nullptr) ==
        ERROR_SUCCESS) {
      // The value is eight bytes: the width, then a zero.
      uint32_t size[2] = {hbtest::kTestBandWidth, 0};
      RegSetValueExA(bar, "BarSize", 0, REG_BINARY, reinterpret_cast<const BYTE*>(size), sizeof size);
      RegCloseKey(bar);
    }
    RegCloseKey(bars);
  }
  std::string button = std::string(kExtensions) + "\\" + hbtest::kTestBandButton;
  // The CLSID value names the browser's own handler for buttons that open a bar, and BandClsID
  // tells it which bar to open.
  ok = set_text(HKEY_LOCAL_MACHINE, button, "BandClsID", hbtest::kTestBandId) &&
       set_text(HKEY_LOCAL_MACHINE, button, "CLSID", "{E0DD6CAB-2D10-11D2-8F1A-0000F87ABD16}") &&
       set_text(HKEY_LOCAL_MACHINE, button, "ButtonText", hbtest::kTestBandButtonText);
  set_layout(true);
  note("DllRegisterServer");
  return ok ? S_OK : SELFREG_E_CLASS;
}

HB_EXPORT HRESULT DllUnregisterServer() {
  std::string cls = std::string("CLSID\\") + hbtest::kTestBandId;
  // The category's parent key is listed before the category, as delete_keys requires. Results are
  // not checked, so keys that are already gone do not stop the rest.
  delete_keys(HKEY_CLASSES_ROOT, cls,
              {"\\Implemented Categories", "\\Implemented Categories\\{00021493-0000-0000-C000-000000000046}",
               "\\InProcServer32"});
  delete_keys(HKEY_CURRENT_USER, std::string(kBarsKey) + "\\" + hbtest::kTestBandId, {});
  delete_keys(HKEY_LOCAL_MACHINE, std::string(kExtensions) + "\\" + hbtest::kTestBandButton, {});
  set_layout(false);
  note("DllUnregisterServer");
  return S_OK;
}

HB_EXPORT void TestBandHoldModule(BOOL on) { g_hold = on != FALSE; }
HB_EXPORT void TestBandPinWidth(BOOL on) { g_pinned = on != FALSE; }
HB_EXPORT void TestBandCancelNavigation(BOOL on) { g_cancel = on != FALSE; }
