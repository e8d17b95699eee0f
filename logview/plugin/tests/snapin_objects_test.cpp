// The snap-in's console objects asked directly, in a console session of this
// process: data objects and their formats, the way back from them, scope
// notifications, display texts and the result view.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <mmc.h>

#include "console_session.h"
#include "hb_test.h"
#include "interfaces/harbelt_ids.h"
#include "snapin_fixture.h"

namespace snapintest {
namespace {

// A data object of another snap-in, or one that names an address of its
// choosing in the snap-in's private format.
class foreign_object : public IDataObject {
 public:
  explicit foreign_object(const void* claimed = nullptr) : claimed_(claimed) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IDataObject ? this : nullptr;
    return *out ? S_OK : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override {
    if (!claimed_ || format->cfFormat != RegisterClipboardFormatA("{5A3E7B2F-4C19-4D6E-8F31-2A906B1DC472}"))
      return DV_E_FORMATETC;
    void* bytes = GlobalLock(medium->hGlobal);
    std::memcpy(bytes, &claimed_, sizeof claimed_);
    GlobalUnlock(medium->hGlobal);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

 private:
  const void* claimed_;
};

struct released {
  void operator()(IUnknown* object) const {
    if (object) object->Release();
  }
};
using data_ptr = std::unique_ptr<IDataObject, released>;

// The bytes a data object writes for a format, in a block of one byte that
// the stream grows; the result with them.
struct format_data {
  HRESULT result = E_FAIL;
  std::vector<uint8_t> bytes;
};

format_data data_of(IDataObject* object, const char* format_name) {
  format_data out;
  HGLOBAL block = GlobalAlloc(GMEM_SHARE | GMEM_MOVEABLE | GMEM_ZEROINIT, 1);
  FORMATETC format{static_cast<CLIPFORMAT>(RegisterClipboardFormatA(format_name)), nullptr, DVASPECT_CONTENT, -1,
                   TYMED_HGLOBAL};
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = block;
  out.result = object->GetDataHere(&format, &medium);
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block));
  out.bytes.assign(bytes, bytes + GlobalSize(block));
  GlobalUnlock(block);
  GlobalFree(block);
  return out;
}

std::vector<uint8_t> wide_bytes(const std::string& text) {
  std::vector<uint8_t> bytes;
  for (char c : text) bytes.insert(bytes.end(), {static_cast<uint8_t>(c), 0});
  bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

std::vector<uint8_t> guid_bytes(const GUID& id) {
  const auto* p = reinterpret_cast<const uint8_t*>(&id);
  return std::vector<uint8_t>(p, p + sizeof id);
}

class SnapInObjects : public SnapIn {
 protected:
  void SetUp() override {
    SnapIn::SetUp();
    load_and_register();
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    session = std::make_unique<hb::host::console_session>();
    ASSERT_TRUE(session->open(CLSID_log_snapin));
    ASSERT_EQ(session->expand(session->root()), S_OK);
  }
  void TearDown() override {
    if (session) session->close();
    session.reset();
    OleUninitialize();
    SnapIn::TearDown();
  }
  data_ptr scope_object(MMC_COOKIE cookie) {
    IDataObject* object = nullptr;
    EXPECT_EQ(session->snapin_data()->QueryDataObject(cookie, CCT_SCOPE, &object), S_OK);
    return data_ptr(object);
  }
  MMC_COOKIE cookie(const char* path) { return session->cookie_of(session->find(path)); }

  std::unique_ptr<hb::host::console_session> session;
};

TEST_F(SnapInObjects, TheRootsDataObjectComesForCookieZero) {
  IDataObject* object = nullptr;
  ASSERT_EQ(session->component()->QueryDataObject(0, CCT_SCOPE, &object), S_OK);
  data_ptr root(object);
  EXPECT_EQ(data_of(root.get(), "CCF_DISPLAY_NAME").bytes, wide_bytes("Firewall Logs"));
  EXPECT_EQ(session->component()->CompareObjects(root.get(), scope_object(0).get()), S_OK);
}

TEST_F(SnapInObjects, EachFormatWritesItsBytes) {
  data_ptr node = scope_object(cookie("/Connections"));
  data_ptr other = scope_object(cookie("/More logs"));
  const format_data text = data_of(node.get(), "CCF_SZNODETYPE");
  ASSERT_EQ(text.result, S_OK);
  // The braced identity, wide, with its terminator.
  ASSERT_EQ(text.bytes.size(), 39u * 2);
  std::vector<OLECHAR> wide(39);
  std::memcpy(wide.data(), text.bytes.data(), text.bytes.size());
  EXPECT_EQ(wide[0], u'{');
  EXPECT_EQ(wide[37], u'}');
  EXPECT_EQ(wide[38], 0);
  GUID identity{};
  ASSERT_EQ(CLSIDFromString(wide.data(), &identity), S_OK);
  EXPECT_NE(data_of(other.get(), "CCF_SZNODETYPE").bytes, text.bytes);

  const struct {
    const char* format;
    HRESULT result;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"CCF_DISPLAY_NAME", S_OK, wide_bytes("Connections")},
      {"CCF_NODETYPE", S_OK, guid_bytes(identity)},
      {"CCF_SNAPIN_CLASSID", S_OK, guid_bytes(CLSID_log_snapin)},
      {"CCF_WINDOW_TITLE", DV_E_FORMATETC, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    const format_data got = data_of(node.get(), c.format);
    EXPECT_EQ(got.result, c.result);
    EXPECT_EQ(got.bytes, c.bytes);
  }
  // The private format: the address of the data object itself, at pointer width.
  const char* private_format = "{5A3E7B2F-4C19-4D6E-8F31-2A906B1DC472}";
  const format_data address = data_of(node.get(), private_format);
  EXPECT_EQ(address.result, S_OK);
  EXPECT_EQ(address.bytes.size(), sizeof(void*));
  EXPECT_EQ(data_of(node.get(), private_format).bytes, address.bytes);
  EXPECT_NE(data_of(other.get(), private_format).bytes, address.bytes);
  FORMATETC format{};
  STGMEDIUM medium{};
  EXPECT_EQ(node->GetData(&format, &medium), E_NOTIMPL);
  EXPECT_EQ(node->QueryGetData(&format), E_NOTIMPL);
}

// Only data objects the snap-in made, still alive, lead to its nodes: other
// snap-ins' objects, the console's special values and forged addresses lead
// nowhere.
TEST_F(SnapInObjects, OnlyItsOwnDataObjectsNameItsNodes) {
  data_ptr node = scope_object(cookie("/Connections"));
  data_ptr same = scope_object(cookie("/Connections"));
  data_ptr other = scope_object(cookie("/More logs"));
  std::vector<uint8_t> garbage(256, 0x5A);
  foreign_object stranger, forged_block(garbage.data()), forged_node(reinterpret_cast<const void*>(cookie("/Connections")));
  IComponentData* data = session->snapin_data();
  IComponent* component = session->component();
  EXPECT_EQ(data->CompareObjects(node.get(), same.get()), S_OK);
  EXPECT_EQ(component->CompareObjects(node.get(), same.get()), S_OK);
  const struct {
    const char* what;
    IDataObject* object;
  } strangers[] = {
      {"another node", other.get()},
      {"another snap-in's object", &stranger},
      {"a special value", reinterpret_cast<IDataObject*>(LONG_PTR{-1})},
      {"a forged address", &forged_block},
      {"a node's address as a data object", &forged_node},
  };
  for (const auto& s : strangers) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(data->CompareObjects(node.get(), s.object), S_FALSE);
    EXPECT_EQ(component->CompareObjects(s.object, node.get()), S_FALSE);
    if (s.object == other.get()) continue;
    EXPECT_EQ(data->Notify(s.object, MMCN_EXPAND, 1, session->root()), S_FALSE);
    EXPECT_EQ(component->Notify(s.object, MMCN_SHOW, 1, session->root()), S_FALSE);
  }
  // Cookies are nodes of the tree, or refused.
  IDataObject* object = nullptr;
  EXPECT_EQ(component->QueryDataObject(reinterpret_cast<MMC_COOKIE>(garbage.data()), CCT_SCOPE, &object), E_FAIL);
  EXPECT_EQ(object, nullptr);
  SCOPEDATAITEM item{};
  item.mask = SDI_STR;
  item.lParam = reinterpret_cast<LPARAM>(garbage.data());
  EXPECT_EQ(data->GetDisplayInfo(&item), S_FALSE);
  EXPECT_EQ(item.displayname, nullptr);
}

TEST_F(SnapInObjects, ANodeIsExpandedOnce) {
  const std::vector<std::string> once = session->tree_lines();
  data_ptr root = scope_object(0);
  EXPECT_EQ(session->snapin_data()->Notify(root.get(), MMCN_EXPAND, 1, session->root()), S_FALSE);
  EXPECT_EQ(session->tree_lines(), once);
  EXPECT_EQ(once.size(), 3u);
}

// The console frees nothing GetDisplayInfo gives: the node hands out the one
// copy it keeps.
TEST_F(SnapInObjects, DisplayTextsAreTheNodesOwnCopies) {
  SCOPEDATAITEM first{}, second{};
  first.mask = second.mask = SDI_STR | SDI_IMAGE;
  first.lParam = second.lParam = cookie("/Connections");
  EXPECT_EQ(session->snapin_data()->GetDisplayInfo(&first), S_FALSE);
  EXPECT_EQ(session->snapin_data()->GetDisplayInfo(&second), S_FALSE);
  ASSERT_NE(first.displayname, nullptr);
  EXPECT_EQ(first.displayname, second.displayname);
  EXPECT_EQ(std::u16string(first.displayname), u"Connections");
  RESULTDATAITEM result{};
  result.mask = RDI_STR | RDI_IMAGE;
  result.lParam = first.lParam;
  EXPECT_EQ(session->component()->GetDisplayInfo(&result), S_OK);
  EXPECT_EQ(result.str, first.displayname);
  EXPECT_EQ(result.nImage, first.nImage);
}

TEST_F(SnapInObjects, TheResultPaneIsTheViewControl) {
  LPOLESTR view = nullptr;
  long options = 0;
  ASSERT_EQ(session->component()->GetResultViewType(0, &view, &options), S_OK);
  ASSERT_NE(view, nullptr);
  std::string text;
  for (size_t i = 0; view[i]; ++i) text += static_cast<char>(view[i]);
  CoTaskMemFree(view);
  EXPECT_EQ(text, braced(CLSID_snapin_ax_ctrl));
  EXPECT_EQ(options, MMC_VIEW_OPTIONS_CREATENEW);
  void* answer = nullptr;
  for (REFIID iid : {IID_IResultOwnerData, IID_IExtendContextMenu}) {
    ASSERT_EQ(session->component()->QueryInterface(iid, &answer), S_OK);
    static_cast<IUnknown*>(answer)->Release();
  }
  session->component()->QueryInterface(IID_IResultOwnerData, &answer);
  auto* owner_data = static_cast<IResultOwnerData*>(answer);
  EXPECT_EQ(owner_data->CacheHint(0, 1), E_NOTIMPL);
  owner_data->Release();
  session->component()->QueryInterface(IID_IExtendContextMenu, &answer);
  auto* menus = static_cast<IExtendContextMenu*>(answer);
  long allowed = 0;
  EXPECT_EQ(menus->AddMenuItems(nullptr, nullptr, &allowed), S_FALSE);
  EXPECT_EQ(menus->Command(1, nullptr), S_FALSE);
  menus->Release();
}

// A view control that answers every question with one failure.
class failing_control : public IUnknown {
 public:
  explicit failing_control(HRESULT answer) : answer_(answer) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return answer_;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

 private:
  HRESULT answer_;
};

// A control without the view interface leaves the node without a view; any
// other failure to answer goes back to the console.
TEST_F(SnapInObjects, AViewControlsFailureOtherThanNoInterfaceIsRaised) {
  const struct {
    HRESULT answer;
    HRESULT notified;
  } cases[] = {{E_NOINTERFACE, S_FALSE}, {E_OUTOFMEMORY, E_OUTOFMEMORY}, {E_UNEXPECTED, E_UNEXPECTED}};
  data_ptr node = scope_object(cookie("/Connections"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    failing_control control(c.answer);
    EXPECT_EQ(session->component()->Notify(node.get(), MMCN_INITOCX, 0, reinterpret_cast<LPARAM>(&control)),
              c.notified);
  }
}

// A console that serves neither IConsoleNameSpace nor IConsole.
class bare_console : public IUnknown {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    asked.push_back(iid == IID_IConsoleNameSpace ? "name space" : iid == IID_IConsole ? "console" : "other");
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  std::vector<std::string> asked;
};

TEST_F(SnapInObjects, ASnapInWithoutAConsoleRefusesToStart) {
  IComponentData* data = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_log_snapin, nullptr, CLSCTX_INPROC_SERVER, IID_IComponentData,
                             reinterpret_cast<void**>(&data)),
            S_OK);
  bare_console console;
  EXPECT_EQ(data->Initialize(nullptr), E_INVALIDARG);
  EXPECT_EQ(data->Initialize(&console), E_FAIL);
  // The console is asked for its name space first, and for no more when it has none.
  EXPECT_EQ(console.asked, std::vector<std::string>{"name space"});
  // The tree was built all the same.
  SCOPEDATAITEM root{};
  root.mask = SDI_STR;
  EXPECT_EQ(data->GetDisplayInfo(&root), S_FALSE);
  ASSERT_NE(root.displayname, nullptr);
  EXPECT_EQ(std::u16string(root.displayname), u"Firewall Logs");
  IDataObject* object = nullptr;
  ASSERT_EQ(data->QueryDataObject(0, CCT_SCOPE, &object), S_OK);
  EXPECT_EQ(data->Notify(object, MMCN_EXPAND, 1, 1), S_FALSE);
  object->Release();
  EXPECT_EQ(data->Destroy(), S_OK);
  EXPECT_EQ(data->GetDisplayInfo(&root), S_FALSE);
  data->Release();
}

}  // namespace
}  // namespace snapintest
