// The COM base: reference counts, QueryInterface, the class factory, the module and the server.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include "base/com_module.h"
#include "hb_test.h"

namespace {

int alive = 0;

// While set, keys whose path ends with this text cannot be created, as if
// the registry refused the write.
const char* refused_key_suffix = nullptr;

bool refused(LPCSTR path) {
  if (!refused_key_suffix || !path) return false;
  std::string text = path, suffix = refused_key_suffix;
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A class of the test server, counting itself as live objects do.
class widget : public com_unknown {
 public:
  widget() {
    com_module::lock(true);
    ++alive;
  }
  ~widget() override {
    com_module::unlock(true);
    --alive;
  }
  COM_UNKNOWN_FORWARD
  static com_unknown* create() { return new widget(); }
};

const CLSID widget_clsid = {0x3e1b7a52, 0x41c2, 0x4d0e, {0x9a, 0x61, 0x0c, 0x55, 0x7f, 0x21, 0xb3, 0x48}};
const CLSID absent_clsid = {0x3e1b7a53, 0x41c2, 0x4d0e, {0x9a, 0x61, 0x0c, 0x55, 0x7f, 0x21, 0xb3, 0x48}};
const IID other_iid = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};

class ComTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server = new com_module();
    server->init(GetModuleHandleA(nullptr));
    server->add_object(widget::create, widget_clsid, "Harbelt.TestWidget");
  }
  void TearDown() override {
    server->term();
    server->release();
  }
  IClassFactory* factory(REFCLSID clsid) {
    void* out = nullptr;
    EXPECT_EQ(com_get_class_object(clsid, IID_IClassFactory, &out), S_OK);
    return static_cast<IClassFactory*>(out);
  }
  com_module* server = nullptr;
};

std::string key_value(const std::string& path, const char* name = nullptr) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "<no key>";
  char buf[512] = {};
  DWORD size = sizeof buf - 1, type = 0;
  LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? buf : "<no value>";
}

bool hklm_key_exists(const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

}  // namespace

// Stands in front of the layer's function in this program, so a test can
// make one key refuse to be written.
LSTATUS WINAPI RegCreateKeyExA(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR class_name, DWORD options,
                               REGSAM sam, LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition) {
  using create_fn = LSTATUS (*)(HKEY, LPCSTR, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY, LPDWORD);
  static auto next = reinterpret_cast<create_fn>(dlsym(RTLD_NEXT, "RegCreateKeyExA"));
  if (refused(sub_key)) return ERROR_ACCESS_DENIED;
  return next(key, sub_key, reserved, class_name, options, sam, security, result, disposition);
}

TEST_F(ComTest, CountStartsAtOneAndDeletesAtZero) {
  auto* w = new widget();
  EXPECT_EQ(alive, 1);
  EXPECT_EQ(w->AddRef(), 2u);
  EXPECT_EQ(w->Release(), 1u);
  EXPECT_EQ(w->Release(), 0u);
  EXPECT_EQ(alive, 0);
}

TEST_F(ComTest, QueryInterfaceLeavesOutPointerOnFailure) {
  auto* w = new widget();
  void* out = reinterpret_cast<void*>(0x1234);
  EXPECT_EQ(w->QueryInterface(other_iid, &out), E_NOINTERFACE);
  EXPECT_EQ(out, reinterpret_cast<void*>(0x1234));
  EXPECT_EQ(w->QueryInterface(IID_IUnknown, &out), S_OK);
  EXPECT_EQ(out, static_cast<IUnknown*>(w));
  EXPECT_EQ(w->Release(), 1u);
  w->Release();
}

TEST_F(ComTest, FactoryCreatesObjectsOfTheMap) {
  IClassFactory* f = factory(widget_clsid);
  ASSERT_NE(f, nullptr);
  void* out = nullptr;
  EXPECT_EQ(f->CreateInstance(nullptr, IID_IUnknown, &out), S_OK);
  EXPECT_EQ(alive, 1);
  EXPECT_EQ(com_can_unload_now(), S_FALSE);
  static_cast<IUnknown*>(out)->Release();
  EXPECT_EQ(alive, 0);
  // A failed query destroys the new object.
  EXPECT_EQ(f->CreateInstance(nullptr, other_iid, &out), E_NOINTERFACE);
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(f->CreateInstance(nullptr, IID_IUnknown, nullptr), E_POINTER);
  f->Release();
}

TEST_F(ComTest, ClassOutsideTheMapFailsAtCreateInstance) {
  IClassFactory* f = factory(absent_clsid);
  ASSERT_NE(f, nullptr);
  void* out = nullptr;
  EXPECT_EQ(f->CreateInstance(nullptr, IID_IUnknown, &out), CLASS_E_CLASSNOTAVAILABLE);
  f->Release();
  IClassFactory* null_class = factory(GUID_NULL);
  EXPECT_EQ(null_class->CreateInstance(nullptr, IID_IUnknown, &out), E_FAIL);
  null_class->Release();
}

TEST_F(ComTest, AggregationIsRefused) {
  IClassFactory* f = factory(widget_clsid);
  auto* outer = new widget();
  void* out = nullptr;
  EXPECT_EQ(f->CreateInstance(outer, IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(alive, 1);  // only the outer one
  outer->Release();
  void* f2 = nullptr;
  EXPECT_EQ(f->QueryInterface(IID_IClassFactory2, &f2), S_OK);
  auto* lic = static_cast<IClassFactory2*>(f2);
  EXPECT_EQ(lic->GetLicInfo(nullptr), E_NOTIMPL);
  EXPECT_EQ(lic->RequestLicKey(0, nullptr), E_NOTIMPL);
  EXPECT_EQ(lic->CreateInstanceLic(nullptr, nullptr, IID_IUnknown, nullptr, &out), S_OK);
  static_cast<IUnknown*>(out)->Release();
  lic->Release();
  f->Release();
}

TEST_F(ComTest, LockServerHoldsTheModule) {
  EXPECT_EQ(com_can_unload_now(), S_OK);
  IClassFactory* f = factory(widget_clsid);
  EXPECT_EQ(f->LockServer(TRUE), S_OK);
  EXPECT_EQ(com_can_unload_now(), S_FALSE);
  EXPECT_EQ(f->LockServer(FALSE), S_OK);
  EXPECT_EQ(com_can_unload_now(), S_OK);
  f->Release();
}

TEST(ComModule, WithoutModuleEverythingIsUnexpected) {
  ASSERT_EQ(get_com_module(), nullptr);
  EXPECT_EQ(com_can_unload_now(), E_UNEXPECTED);
  EXPECT_EQ(com_register_server(nullptr), E_UNEXPECTED);
  EXPECT_EQ(com_unregister_server(nullptr), E_UNEXPECTED);
  EXPECT_EQ(get_module_folder(), nullptr);
  class_factory* f = new class_factory(widget_clsid);
  void* out = nullptr;
  EXPECT_EQ(f->CreateInstance(nullptr, IID_IUnknown, &out), E_UNEXPECTED);
  EXPECT_EQ(f->LockServer(TRUE), E_UNEXPECTED);
  f->release();
  com_module::lock(true);  // no module: nothing happens
}

TEST_F(ComTest, RegistrationWritesTheClassKeys) {
  int hook_calls = 0;
  static int* calls = &hook_calls;
  auto hook = []() -> HRESULT {
    ++*calls;
    return S_OK;
  };
  ASSERT_EQ(com_register_server(hook), S_OK);
  EXPECT_EQ(hook_calls, 1);
  std::string cls = clsid_text(widget_clsid);
  EXPECT_EQ(cls, "{3E1B7A52-41C2-4D0E-9A61-0C557F21B348}");
  std::string ck = "CLSID\\" + cls;
  char path[MAX_PATH] = {};
  GetModuleFileNameA(GetModuleHandleA(nullptr), path, sizeof path);
  struct row {
    std::string key;
    const char* name;
    std::string value;
  };
  for (const row& r : {row{"Harbelt.TestWidget.1", nullptr, "Harbelt.TestWidget Component"},
                       row{"Harbelt.TestWidget.1\\CLSID", nullptr, cls},
                       row{"Harbelt.TestWidget", nullptr, "Harbelt.TestWidget Component"},
                       row{"Harbelt.TestWidget\\CurVer", nullptr, "Harbelt.TestWidget.1"},
                       row{"Harbelt.TestWidget\\CLSID", nullptr, cls},
                       row{ck, nullptr, "Harbelt.TestWidget Component"},
                       row{ck + "\\ProgID", nullptr, "Harbelt.TestWidget.1"},
                       row{ck + "\\VersionIndependentProgID", nullptr, "Harbelt.TestWidget"},
                       row{ck + "\\NotInsertable", nullptr, "<no value>"},
                       row{ck + "\\InprocServer32", nullptr, path},
                       row{ck + "\\InprocServer32", "ThreadingModel", "Apartment"}})
    EXPECT_EQ(key_value(r.key, r.name), r.value) << r.key;

  ASSERT_EQ(com_unregister_server(hook), S_OK);
  for (const char* k : {"Harbelt.TestWidget.1", "Harbelt.TestWidget"}) EXPECT_EQ(key_value(k), "<no key>");
  EXPECT_EQ(key_value(ck), "<no key>");
  // Keys already gone count as removed.
  EXPECT_EQ(com_unregister_server(hook), S_OK);
  EXPECT_EQ(hook_calls, 3);
}

TEST_F(ComTest, PartlyRegisteredClassIsRemovedWhole) {
  ASSERT_TRUE(set_class_key_value("Harbelt.TestWidget", "CLSID", nullptr, "x", HKEY_CLASSES_ROOT));
  EXPECT_TRUE(unregister_com_class(widget_clsid, "Harbelt.TestWidget"));
  EXPECT_EQ(key_value("Harbelt.TestWidget"), "<no key>");
}

TEST_F(ComTest, FailedKeyFailsRegistration) {
  // A key path that starts with a separator cannot be created.
  EXPECT_FALSE(set_class_key_value("\\Bad", nullptr, nullptr, "x", HKEY_CLASSES_ROOT));
  server->add_object(widget::create, absent_clsid, "\\Bad");
  int hook_calls = 0;
  static int* calls = &hook_calls;
  EXPECT_EQ(com_register_server([]() -> HRESULT {
              ++*calls;
              return S_OK;
            }),
            SELFREG_E_CLASS);
  EXPECT_EQ(hook_calls, 0);
}

TEST_F(ComTest, SnapInKeys) {
  std::string base = "SOFTWARE\\Microsoft\\MMC\\SnapIns\\" + clsid_text(widget_clsid);
  EXPECT_TRUE(unregister_snapin(widget_clsid));  // never registered
  EXPECT_TRUE(register_snapin(widget_clsid, "Harbelt Logs", absent_clsid, 1));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, base.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  char buf[256] = {};
  DWORD size = sizeof buf;
  EXPECT_EQ(RegQueryValueExA(key, "NameString", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
  EXPECT_STREQ(buf, "Harbelt Logs");
  size = sizeof buf;
  EXPECT_EQ(RegQueryValueExA(key, "About", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
  EXPECT_EQ(std::string(buf), clsid_text(absent_clsid));
  RegCloseKey(key);
  EXPECT_TRUE(hklm_key_exists(base + "\\StandAlone"));
  EXPECT_TRUE(hklm_key_exists(base + "\\NodeTypes\\" + clsid_text(widget_clsid)));
  EXPECT_TRUE(unregister_snapin(widget_clsid));
  EXPECT_FALSE(hklm_key_exists(base));
  EXPECT_TRUE(hklm_key_exists("SOFTWARE\\Microsoft\\MMC\\SnapIns"));

  // A key that cannot be written does not fail the registration, nor stop
  // the steps after it.
  refused_key_suffix = "\\StandAlone";
  EXPECT_TRUE(register_snapin(widget_clsid, "Harbelt Logs", absent_clsid, 1));
  refused_key_suffix = nullptr;
  EXPECT_FALSE(hklm_key_exists(base + "\\StandAlone"));
  EXPECT_TRUE(hklm_key_exists(base + "\\NodeTypes\\" + clsid_text(widget_clsid)));
  EXPECT_TRUE(unregister_snapin(widget_clsid));
}

TEST_F(ComTest, ModulePathFolderAndWideCopies) {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(GetModuleHandleA(nullptr), path, sizeof path);
  EXPECT_STREQ(server->get_module_path(), path);
  std::string folder = get_module_folder();
  EXPECT_EQ(folder.back(), '/');
  EXPECT_EQ(std::string(path).rfind(folder, 0), 0u);
  LPOLESTR wide = ansi_to_wide_cotask("caf\xC3\xA9");
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(std::u16string(wide), u"caf\u00e9");
  CoTaskMemFree(wide);
  EXPECT_EQ(ansi_to_wide_cotask(nullptr), nullptr);
}

TEST(ComServer, RegisteredServerIsFoundThroughTheRegistry) {
  const CLSID gadget = {0x5c0ffee1, 0x7a11, 0x4b1d, {0x8c, 0x3e, 0x44, 0x01, 0x9b, 0x2a, 0x6d, 0x17}};
  std::string path = hbtest::test_dir() + "/com_server.dll";
  HMODULE dll = LoadLibraryA(path.c_str());
  ASSERT_NE(dll, nullptr);
  using hresult_fn = HRESULT (*)();
  auto export_of = [&](const char* name) {
    return reinterpret_cast<hresult_fn>(reinterpret_cast<void (*)()>(GetProcAddress(dll, name)));
  };
  ASSERT_EQ(export_of("DllRegisterServer")(), S_OK);
  EXPECT_EQ(key_value("CLSID\\" + clsid_text(gadget) + "\\InprocServer32"), path);

  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  IUnknown* object = nullptr;
  ASSERT_EQ(CoCreateInstance(gadget, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
            S_OK);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(export_of("DllCanUnloadNow")(), S_FALSE);  // a live object holds the server
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_EQ(export_of("DllCanUnloadNow")(), S_OK);
  EXPECT_EQ(export_of("DllUnregisterServer")(), S_OK);
  EXPECT_EQ(key_value("Harbelt.TestGadget"), "<no key>");
  CoUninitialize();
  FreeLibrary(dll);
}
