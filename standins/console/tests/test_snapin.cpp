// A test snap-in module: component data, component, data objects, an about
// object and a view control, over a fixed two-level tree. Every call it gets
// is written to "test_snapin.log" in the machine root.
#include <windows.h>
#include <mmc.h>

#include <atomic>
#include <string>
#include <vector>

#include "call_log.h"
#include "test_control.h"
#include "test_snapin_ids.h"

namespace {

using hb::host::log_call;
// Serves a console snap-in from a DLL and logs how the console drives it. DllGetClassObject hands
// out a factory for a known class id, and the factory makes the component data, the about object
// or the view control. The component data inserts the_tree's nodes into the scope tree as they are
// expanded, each item carrying its node's address as a cookie; components and data objects find
// their way back to the same nodes through it. The tree is shared by the whole module, so its
// expansion marks and ids outlast a single console session.
void note(const std::string& line) { log_call(hbtest::kTestSnapinLog, line); }

std::atomic<int> live_objects{0};

// Nodes are linked and handed to the console by address, so they must not move or be copied once
// in use.
struct node {
  std::string name;
  int image, open_image;
  std::vector<node*> children;
  std::u16string shown;  // the text handed to the console; it stays ours
  HSCOPEITEM scope_id = 0;
  // Serves only to put a second expansion in the log.
  bool expanded = false;
};

// Root, its children Alpha (with Alpha One) and Beta (with Gamma, which has
// no images of its own and whose view opens a moment after it shows).
struct tree {
  node alpha_one{"Alpha One", 2, 3, {}, {}};
  node alpha{"Alpha", 0, 1, {&alpha_one}, {}};
  node gamma{"Gamma", -1, -1, {}, {}};
  node beta{"Beta", 2, 3, {&gamma}, {}};
  node root{"Test Root", 0, 1, {&alpha, &beta}, {}};
};
tree the_tree;

// Zero stands for the root, which is not inserted by this module and so has no cookie of its own.
// Other values are cast back unchecked and must be ones placed in lParam by
// component_data::Notify.
node* node_of_cookie(MMC_COOKIE cookie) { return cookie ? reinterpret_cast<node*>(cookie) : &the_tree.root; }

LPOLESTR task_text(const std::string& text) {
  // The text is allocated with the COM task allocator because the caller that receives it frees
  // it.
  auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
  // Runs to i == size to copy the terminator as well. Going through unsigned char keeps a byte
  // such as 0xE9 at 0x00E9 instead of sign-extending it to 0xFFE9.
  for (size_t i = 0; i <= text.size(); ++i) copy[i] = OLECHAR(static_cast<unsigned char>(text.c_str()[i]));
  return copy;
}

// A strip of 16 by 16 images, each one flat colour.
HBITMAP make_strip(int count, int size) {
  const DWORD colours[] = {0x3060C0, 0xE0A020, 0x30A040, 0xC04040};
  std::vector<DWORD> bits(size_t(count * size * size));
  // Each square gets a two-pixel edge at its left and top in 0xC8C8C8, which is the RGB(200, 200,
  // 200) passed as mask to ImageListSetStrip. With size 16, x = 35 lies in square 35 / 16 = 2 at
  // offset 3, so below the top edge it takes the third colour.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < count * size; ++x)
      bits[size_t(y * count * size + x)] = (x % size < 2 || y < 2) ? 0xC8C8C8 : colours[(x / size) % 4];
  // The caller owns the bitmap and must delete it.
  return CreateBitmap(count * size, size, 1, 32, bits.data());
}

// The base of every object here: one reference count, counted as live.
template <class... I>
class object : public I... {
 public:
  object() { ++live_objects; }
  // Has to be virtual: Release deletes through this base, and the derived destructors give back
  // console pointers and bitmaps.
  virtual ~object() { --live_objects; }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because the members are gone after the delete.
    ULONG left = --refs_;
    if (!left) delete this;
    return left;
  }

 private:
  std::atomic<ULONG> refs_{1};
};

// Carries nothing but a node pointer. The transfer methods all refuse, and the module reads the
// node directly through node_of.
class data_object final : public object<IDataObject> {
 public:
  explicit data_object(node* n) : node_(n) {}
  node* target() const { return node_; }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    *ppv = riid == IID_IUnknown || riid == IID_IDataObject ? static_cast<IDataObject*>(this) : nullptr;
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

 private:
  node* node_;
};

// A null object gives null, which name_of turns into a question mark for the log.
node* node_of(IDataObject* object) {
  auto* ours = dynamic_cast<data_object*>(object);
  return ours ? ours->target() : nullptr;
}

std::string name_of(IDataObject* object) {
  node* n = node_of(object);
  return n ? n->name : "?";
}

HRESULT make_data_object(MMC_COOKIE cookie, LPDATAOBJECT* out) {
  if (!out) return E_POINTER;
  *out = new data_object(node_of_cookie(cookie));
  return S_OK;
}

HRESULT compare(LPDATAOBJECT a, LPDATAOBJECT b) {
  node* na = node_of(a);
  note("CompareObjects " + name_of(a) + " " + name_of(b));
  // Compares nodes, not object addresses, since every query makes a new data object. The test of
  // na keeps two unrecognised objects from counting as equal.
  return na && na == node_of(b) ? S_OK : S_FALSE;
}

void set_status(IConsole2* console, const std::string& text) {
  // Widens byte by byte, which is right for the ASCII texts used here. The string is a named,
  // writable local because SetStatusText takes a non-const pointer.
  std::u16string wide(text.begin(), text.end());
  console->SetStatusText(wide.data());
}

// The window whose posted message finishes opening Gamma's view: the
// console in lParam, with a reference held for it.
LRESULT CALLBACK opener_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_APP) return DefWindowProcA(hwnd, message, wparam, lparam);
  auto* console = reinterpret_cast<IConsole2*>(lparam);
  note("view of Gamma open");
  set_status(console, "Gamma|Open|Record 1 of 2");
  // Gives back the reference that component::Notify sent along with the message.
  console->Release();
  return 0;
}

HWND opener_window() {
  // Made once, on first use, and kept for later calls. Its messages arrive on the thread that made
  // it, so that thread must run a message loop for Gamma's view to finish opening.
  static HWND window = [] {
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = opener_proc;
    window_class.lpszClassName = "TestSnapinOpener";
    RegisterClassA(&window_class);
    return CreateWindowExA(0, "TestSnapinOpener", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  }();
  return window;
}

class component final : public object<IComponent> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    *ppv = riid == IID_IUnknown || riid == IID_IComponent ? static_cast<IComponent*>(this) : nullptr;
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Initialize(LPCONSOLE console) override {
    note("IComponent::Initialize");
    // Taking the new reference before dropping the old one makes a repeated Initialize with the
    // same console harmless.
    if (console) console->AddRef();
    if (console_) console_->Release();
    console_ = console;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Notify(LPDATAOBJECT object, MMC_NOTIFY_TYPE event, LPARAM arg, LPARAM param) override;
  HRESULT STDMETHODCALLTYPE Destroy(MMC_COOKIE) override {
    note("IComponent::Destroy");
    if (console_) console_->Release();
    // Nulled so that the destructor does not release the console a second time.
    console_ = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE QueryDataObject(MMC_COOKIE cookie, DATA_OBJECT_TYPES, LPDATAOBJECT* out) override {
    return make_data_object(cookie, out);
  }
  HRESULT STDMETHODCALLTYPE GetResultViewType(MMC_COOKIE cookie, LPOLESTR* view, long* options) override {
    note("GetResultViewType " + node_of_cookie(cookie)->name);
    // A GUID in braces takes 38 characters, and the terminator makes 39. The string names the
    // control class the console is to host as the result view.
    OLECHAR braced[39];
    StringFromGUID2(hbtest::CLSID_TestSnapinControl, braced, 39);
    *view = static_cast<LPOLESTR>(CoTaskMemAlloc(sizeof braced));
    std::copy(braced, braced + 39, *view);
    *options = MMC_VIEW_OPTIONS_CREATENEW;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDisplayInfo(RESULTDATAITEM*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE CompareObjects(LPDATAOBJECT a, LPDATAOBJECT b) override { return compare(a, b); }

 private:
  ~component() override {
    if (console_) console_->Release();
  }
  IConsole* console_ = nullptr;
};

// What arg and param hold depends on the event: ADD_IMAGES brings the image list in arg, INITOCX
// the control's IUnknown in param, and SHOW a flag in arg that is zero when the view is being
// left. Events not handled here are logged by number and answered with S_FALSE.
HRESULT component::Notify(LPDATAOBJECT object, MMC_NOTIFY_TYPE event, LPARAM arg, LPARAM param) {
  std::string name = name_of(object);
  if (event == MMCN_ADD_IMAGES) {
    note("IComponent::Notify ADD_IMAGES " + name);
    // Four squares set from index 0 give images 0 to 3, the numbers used in the_tree. The one
    // strip serves as both the small and the large bitmap.
    HBITMAP strip = make_strip(4, 16);
    HRESULT hr = reinterpret_cast<IImageList*>(arg)->ImageListSetStrip(reinterpret_cast<LONG_PTR*>(strip),
                                                                      reinterpret_cast<LONG_PTR*>(strip), 0,
                                                                      RGB(200, 200, 200));
    DeleteObject(strip);
    return hr;
  }
  if (event == MMCN_INITOCX) {
    note("IComponent::Notify INITOCX " + name);
    // The control shows which node it is the view of.
    IOleObject* control = nullptr;
    std::string text = "view of " + name;
    // A local, so the text stays valid throughout SetHostNames. For Alpha the control ends up with
    // the window text "view of Alpha".
    std::u16string wide(text.begin(), text.end());
    auto* unknown = reinterpret_cast<IUnknown*>(param);
    if (unknown && SUCCEEDED(unknown->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&control)))) {
      control->SetHostNames(u"Test Snap-in", wide.c_str());
      control->Release();
    }
    return S_OK;
  }
  if (event == MMCN_SHOW) {
    note("IComponent::Notify SHOW " + std::to_string(arg) + " " + name);
    IConsole2* console2 = nullptr;
    // Leaving a view, where arg is zero, is logged but sets no status text.
    if (arg && console_ &&
        SUCCEEDED(console_->QueryInterface(IID_IConsole2, reinterpret_cast<void**>(&console2)))) {
      // Gamma's view opens later, as the console's queue runs, and tells so.
      const bool later = name == "Gamma";
      set_status(console2, later ? "Gamma|Opening...|" : "Showing " + name);
      // For Gamma the reference from QueryInterface travels with the message and opener_proc
      // releases it; on the other path it ends here. Releasing it here in both cases could leave
      // the message with a dead pointer.
      if (later) PostMessageA(opener_window(), WM_APP, 0, reinterpret_cast<LPARAM>(console2));
      else console2->Release();
    }
    return S_OK;
  }
  note("IComponent::Notify " + std::to_string(event) + " " + name);
  return S_FALSE;
}

// Holds the console's namespace and console interfaces from Initialize until Destroy, and needs
// the first of them to insert items during expansion.
class component_data final : public object<IComponentData> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    *ppv = riid == IID_IUnknown || riid == IID_IComponentData ? static_cast<IComponentData*>(this) : nullptr;
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Initialize(LPUNKNOWN unknown) override;
  HRESULT STDMETHODCALLTYPE CreateComponent(LPCOMPONENT* out) override {
    note("CreateComponent");
    *out = new component;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Notify(LPDATAOBJECT object, MMC_NOTIFY_TYPE event, LPARAM arg, LPARAM param) override;
  HRESULT STDMETHODCALLTYPE Destroy() override {
    note("IComponentData::Destroy");
    // The console's interfaces are let go here without waiting for the last Release, so the two
    // sides do not keep each other alive. Nulling them lets the destructor run its own checks
    // without releasing twice.
    if (name_space_) name_space_->Release();
    if (console_) console_->Release();
    name_space_ = nullptr;
    console_ = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE QueryDataObject(MMC_COOKIE cookie, DATA_OBJECT_TYPES, LPDATAOBJECT* out) override {
    return make_data_object(cookie, out);
  }
  // The console asks here because the items are inserted with MMC_CALLBACK in place of a name.
  // Only the fields named in the mask are filled in.
  HRESULT STDMETHODCALLTYPE GetDisplayInfo(SCOPEDATAITEM* item) override {
    node* n = node_of_cookie(item->lParam);
    note("GetDisplayInfo " + n->name);
    if (item->mask & SDI_STR) {
      // The wide text is stored in the node since the console receives a bare pointer; a local
      // string would be gone on return. The next request for the same node rewrites it.
      n->shown.assign(n->name.begin(), n->name.end());
      item->displayname = n->shown.data();
    }
    if (item->mask & SDI_IMAGE) item->nImage = n->image;
    if (item->mask & SDI_OPENIMAGE) item->nOpenImage = n->open_image;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE CompareObjects(LPDATAOBJECT a, LPDATAOBJECT b) override { return compare(a, b); }

 private:
  ~component_data() override {
    if (name_space_) name_space_->Release();
    if (console_) console_->Release();
  }
  IConsoleNameSpace* name_space_ = nullptr;
  IConsole* console_ = nullptr;
};

HRESULT component_data::Initialize(LPUNKNOWN unknown) {
  note("IComponentData::Initialize");
  if (!unknown) return E_INVALIDARG;
  if (FAILED(unknown->QueryInterface(IID_IConsoleNameSpace, reinterpret_cast<void**>(&name_space_))) ||
      FAILED(unknown->QueryInterface(IID_IConsole, reinterpret_cast<void**>(&console_))))
    return E_FAIL;
  IImageList* images = nullptr;
  // The images are optional: when the console gives no image list, initialisation still succeeds.
  if (SUCCEEDED(console_->QueryScopeImageList(&images))) {
    HBITMAP strip = make_strip(4, 16);
    images->ImageListSetStrip(reinterpret_cast<LONG_PTR*>(strip), reinterpret_cast<LONG_PTR*>(strip), 0,
                              RGB(200, 200, 200));
    DeleteObject(strip);
    images->Release();
  }
  return S_OK;
}

HRESULT component_data::Notify(LPDATAOBJECT object, MMC_NOTIFY_TYPE event, LPARAM arg, LPARAM param) {
  node* n = node_of(object);
  // Without a node there is nothing to expand or name, so such notifications return before
  // anything is logged.
  if (!n) return S_FALSE;
  if (event != MMCN_EXPAND) {
    note("IComponentData::Notify " + std::to_string(event) + " " + n->name);
    return S_FALSE;
  }
  note("IComponentData::Notify EXPAND " + std::to_string(arg) + " " + n->name +
       (param ? " with its id" : " without an id"));
  if (n->expanded) note("expanded twice: " + n->name);
  n->expanded = true;
  n->scope_id = param;
  // Children go in by vector order under the id in param. Expanding the root inserts Alpha with
  // images 0 and 1, then Beta with 2 and 3, each with a child count of 1; Alpha One later goes in
  // with 0.
  for (node* child : n->children) {
    SCOPEDATAITEM item{};
    item.mask = SDI_STR | SDI_IMAGE | SDI_OPENIMAGE | SDI_PARAM | SDI_CHILDREN;
    item.displayname = MMC_CALLBACK;
    item.nImage = child->image;
    item.nOpenImage = child->open_image;
    item.cChildren = int(child->children.size());
    // This address comes back as the cookie in later calls, where node_of_cookie turns it into the
    // node again.
    item.lParam = reinterpret_cast<LPARAM>(child);
    item.relativeID = param;
    // InsertItem writes the new item's id into item.ID, which is meaningful only on success.
    if (SUCCEEDED(name_space_->InsertItem(&item))) child->scope_id = item.ID;
  }
  return S_FALSE;
}

// Answers the console's questions about the snap-in. Each text is a fresh allocation that passes
// to the caller, whereas the bitmaps stay with this object.
class about final : public object<ISnapinAbout> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    *ppv = riid == IID_IUnknown || riid == IID_ISnapinAbout ? static_cast<ISnapinAbout*>(this) : nullptr;
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSnapinDescription(LPOLESTR* out) override {
    *out = task_text("Console test snap-in");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetProvider(LPOLESTR* out) override {
    *out = task_text("Harbelt tests");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSnapinVersion(LPOLESTR* out) override {
    *out = task_text("ver 1.0");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSnapinImage(HICON* icon) override {
    *icon = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetStaticFolderImage(HBITMAP* small_image, HBITMAP* small_open, HBITMAP* large,
                                                 COLORREF* mask) override {
    // One bitmap stands for both the closed and the open folder. The handles are lent, valid only
    // while this object lives, and outputs passed as null are skipped.
    if (small_image) *small_image = small_;
    if (small_open) *small_open = small_;
    if (large) *large = large_;
    if (mask) *mask = RGB(0, 128, 128);
    return S_OK;
  }

 private:
  ~about() override {
    DeleteObject(small_);
    DeleteObject(large_);
  }
  HBITMAP small_ = make_strip(1, 16);
  HBITMAP large_ = make_strip(1, 32);
};

class factory final : public object<IClassFactory> {
 public:
  explicit factory(CLSID clsid) : clsid_(clsid) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    *ppv = riid == IID_IUnknown || riid == IID_IClassFactory ? static_cast<IClassFactory*>(this) : nullptr;
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    IUnknown* made = nullptr;
    if (clsid_ == hbtest::CLSID_TestSnapin) made = static_cast<IComponentData*>(new component_data);
    if (clsid_ == hbtest::CLSID_TestSnapinAbout) made = static_cast<ISnapinAbout*>(new about);
    if (clsid_ == hbtest::CLSID_TestSnapinControl) {
      note("control created");
      // Passing note as the callback puts the control's calls into the same log as the snap-in's,
      // in the order they happen.
      made = new hbtest::test_control("test control", note);
    }
    if (!made) return CLASS_E_CLASSNOTAVAILABLE;
    HRESULT hr = made->QueryInterface(riid, ppv);
    // The new object starts with one reference and QueryInterface adds the caller's. Dropping the
    // first leaves the caller as sole owner, or destroys the object if the interface was refused.
    made->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  CLSID clsid_;
};

}  // namespace

HB_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Unknown classes are turned away before a factory is made, with the output already null.
  if (clsid != hbtest::CLSID_TestSnapin && clsid != hbtest::CLSID_TestSnapinAbout &&
      clsid != hbtest::CLSID_TestSnapinControl)
    return CLASS_E_CLASSNOTAVAILABLE;
  auto* made = new factory(clsid);
  HRESULT hr = made->QueryInterface(iid, out);
  // On a refused interface this was the only reference, so the factory is deleted here.
  made->Release();
  return hr;
}

// The count moves in the constructor and destructor of the shared base, so even a factory still
// held by a client keeps the module loaded.
HB_EXPORT HRESULT DllCanUnloadNow() { return live_objects == 0 ? S_OK : S_FALSE; }
