// Class objects of registered servers: creation, loading and unloading.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>
#include "hb_test.h"
#include "test_server.h"

namespace {

void register_server(REFCLSID clsid, const std::string& module_path) {
  OLECHAR wide[39];
  StringFromGUID2(clsid, wide, 39);
  std::string key = "CLSID\\";
  for (int i = 0; wide[i]; ++i) key += char(wide[i]);
  key += "\\InprocServer32";
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, key.c_str(), &k), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(module_path.c_str()),
                           DWORD(module_path.size() + 1)),
            ERROR_SUCCESS);
  RegCloseKey(k);
}

const char kModule[] = "hb_test_server.dll";

class ClassObjects : public ::testing::Test {
 protected:
  void SetUp() override { register_server(CLSID_TestCounter, hbtest::test_dir() + "/" + kModule); }
};

TEST_F(ClassObjects, CreateInstanceLoadsTheServerAndFreeUnusedUnloadsIt) {
  ITestCounter* counter = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_ITestCounter,
                             reinterpret_cast<void**>(&counter)),
            CO_E_NOTINITIALIZED);
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  ASSERT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_ITestCounter,
                             reinterpret_cast<void**>(&counter)),
            S_OK);
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->Next(), 1);
  EXPECT_EQ(counter->Next(), 2);
  EXPECT_NE(GetModuleHandleA(kModule), nullptr);

  CoFreeUnusedLibraries();  // an object is alive: the server stays
  EXPECT_NE(GetModuleHandleA(kModule), nullptr);
  EXPECT_EQ(counter->Next(), 3);
  counter->Release();
  CoFreeUnusedLibraries();
  EXPECT_EQ(GetModuleHandleA(kModule), nullptr);

  // The class object itself, and a second load after the unload.
  IClassFactory* factory = nullptr;
  ASSERT_EQ(CoGetClassObject(CLSID_TestCounter, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(&factory)),
            S_OK);
  IUnknown* unk = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&unk)), S_OK);
  factory->Release();
  unk->Release();
  CoUninitialize();  // the last one frees unused servers too
  EXPECT_EQ(GetModuleHandleA(kModule), nullptr);
}

TEST_F(ClassObjects, Failures) {
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  const CLSID unknown = {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
  const CLSID missing_module = {0x2, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
  const CLSID not_a_server = {0x3, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
  register_server(missing_module, hbtest::test_dir() + "/no_such_module.dll");
  register_server(not_a_server, hbtest::out_dir() + "/libplatform.so");
  struct row {
    const CLSID* clsid;
    DWORD context;
    const IID* iid;
    HRESULT hr;
  } rows[] = {
      {&unknown, CLSCTX_INPROC_SERVER, &IID_IUnknown, REGDB_E_CLASSNOTREG},
      {&missing_module, CLSCTX_INPROC_SERVER, &IID_IUnknown, CO_E_DLLNOTFOUND},
      {&not_a_server, CLSCTX_INPROC_SERVER, &IID_IUnknown, CO_E_ERRORINDLL},
      {&CLSID_TestCounter, CLSCTX_LOCAL_SERVER, &IID_IUnknown, REGDB_E_CLASSNOTREG},
      {&CLSID_TestCounter, CLSCTX_ALL, &IID_IDispatch, E_NOINTERFACE},
      {&CLSID_TestCounter, CLSCTX_ALL, &IID_ITestCounter, S_OK},
  };
  for (const row& r : rows) {
    IUnknown* obj = reinterpret_cast<IUnknown*>(0x1);
    EXPECT_EQ(CoCreateInstance(*r.clsid, nullptr, r.context, *r.iid, reinterpret_cast<void**>(&obj)), r.hr)
        << r.clsid->Data1 << " context " << r.context;
    if (r.hr == S_OK) {
      ASSERT_NE(obj, nullptr);
      obj->Release();
    } else {
      EXPECT_EQ(obj, nullptr);
    }
  }
  IUnknown* outer = reinterpret_cast<IUnknown*>(0x10);
  IUnknown* obj = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             reinterpret_cast<void**>(&obj)),
            CLASS_E_NOAGGREGATION);
  CoUninitialize();
}

}  // namespace
