// The deliverable as a client meets it: loaded by name, its exports found
// by name, the engine reached through each of them, and its COM classes
// created after registration.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <windows.h>
#include <hb_testing.h>

#include "hb_test.h"
#include "live_allocations.h"
#include "interfaces/harbelt_data.h"
#include "interfaces/harbelt_plugin.h"

namespace {

using create_harbelt_data_fn = harbelt_data2* (*)();
using get_plugin_fn = harbelt_plugin* (*)();
using remote_dialog_fn = BOOL (*)(HWND);
using register_fn = HRESULT (*)();

// A copy of the module in a folder of the test's own, so that its settings
// file and database land there.
class EngineModule : public ::testing::Test {
 protected:
  void SetUp() override {
    HbRootPath();
    const char* out = std::getenv("HB_OUT_DIR");
    ASSERT_NE(out, nullptr);
    folder = hbtest::make_temp_dir("module") + "/";
    path = folder + "hb_data.dll";
    std::filesystem::copy_file(std::string(out) + "/hb_data.dll", path);
    module = LoadLibraryA(path.c_str());
    ASSERT_NE(module, nullptr) << GetLastError();
  }
  void TearDown() override {
    if (module) {
      EXPECT_TRUE(FreeLibrary(module));
    }
  }
  template <class Fn>
  Fn entry(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  }

  std::string folder, path;
  HMODULE module = nullptr;
};

// Writes a record through the interface and reads it back in a new query.
void write_and_read(harbelt_data2* engine) {
  ASSERT_EQ(engine->connect(connect_mode::open), 0);
  ASSERT_EQ(engine->execute_sql("create table t( fld_1_1 autoincrement not null, fld_2_6 integer )", 0), 0);
  harbelt_log2* q = nullptr;
  ASSERT_EQ(engine->open_query("select * from t", 0, &q), 0);
  ASSERT_EQ(q->add_new(), 0);
  uint32_t value = 0xCAFE;
  ASSERT_EQ(q->set_field(2, &value, 4), 0);
  ASSERT_EQ(q->update(nullptr), 0);
  q->Release();
  ASSERT_EQ(engine->open_query("select * from t", 0, &q), 0);
  uint32_t read = 0, size = 4;
  EXPECT_EQ(q->get_field(2, &read, &size), 0);
  EXPECT_EQ(read, 0xCAFEu);
  q->Release();
}

TEST_F(EngineModule, ExportsAreFoundByName) {
  for (const char* name : {"DllMain", "create_harbelt_data", "HarbeltGetPlugin", "remote_repair",
                           "remote_cleaner_options", "DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                           "DllUnregisterServer"})
    EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
  char name[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameA(module, name, sizeof name), 0u);
  EXPECT_EQ(std::string(name), path);
  // The repair dialog of the export, ended as the user ends it.
  HbSetDialogHandler([](void*, HWND d, int) -> BOOL { return EndDialog(d, IDCANCEL), FALSE; }, nullptr);
  EXPECT_FALSE(entry<remote_dialog_fn>("remote_repair")(nullptr));
  HbSetDialogHandler([](void*, HWND d, int) -> BOOL { return PostMessageA(d, WM_COMMAND, IDOK, 0), FALSE; }, nullptr);
  EXPECT_TRUE(entry<remote_dialog_fn>("remote_repair")(nullptr));
  HbSetDialogHandler(nullptr, nullptr);
  char type[16] = {};
  GetPrivateProfileStringA("Repair", "Type", "", type, sizeof type, (folder + "hb_data.ini").c_str());
  EXPECT_STREQ(type, "1");
}

// The module's start-up applies its resource script and the product's
// macros to its string table.
TEST(EngineModuleStrings, ScriptAndMacrosApplyAtLoad) {
  HbRootPath();
  const std::string out = std::getenv("HB_OUT_DIR");
  const std::string folder = hbtest::make_temp_dir("strings") + "/";
  for (const char* file : {"hb_data.dll", "hb_data.en", "rc_macro.lst"})
    std::filesystem::copy_file(out + "/" + file, folder + file);
  HMODULE module = LoadLibraryA((folder + "hb_data.dll").c_str());
  ASSERT_NE(module, nullptr);
  char text[256] = {};
  ASSERT_GT(LoadStringA(module, 3, text, sizeof text), 0);
  EXPECT_STREQ(text, "Quellor Log Engine Error");
  ASSERT_GT(LoadStringA(module, 700, text, sizeof text), 0);
  EXPECT_STREQ(text, "Harbelt Firewall Log Cleaner");
  EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(EngineModule, CreateHarbeltDataRegistersAndHandsOutTheEngine) {
  harbelt_data2* engine = entry<create_harbelt_data_fn>("create_harbelt_data")();
  ASSERT_NE(engine, nullptr);
  write_and_read(engine);
  EXPECT_EQ(entry<register_fn>("DllCanUnloadNow")(), S_FALSE);
  EXPECT_EQ(engine->Release(), 0u);
  EXPECT_EQ(entry<register_fn>("DllCanUnloadNow")(), S_OK);

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quellor\\Harbelt Firewall\\Paths", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  char value[MAX_PATH] = {};
  DWORD size = sizeof value;
  ASSERT_EQ(RegQueryValueExA(key, "hb_data.dll", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::string(value), path);
  size = sizeof value;
  ASSERT_EQ(RegQueryValueExA(key, "hb_data.ini", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::string(value), folder + "hb_data.ini");
  RegCloseKey(key);
}

// A program may load and unload the engine as often as it likes: an unload
// frees what the load and the engine's use made.
TEST_F(EngineModule, AnUnloadFreesWhatTheLoadAndItsUseMade) {
  const auto load_use_and_unload = [&] {
    if (!module) module = LoadLibraryA(path.c_str());
    ASSERT_NE(module, nullptr);
    harbelt_data2* engine = entry<create_harbelt_data_fn>("create_harbelt_data")();
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(engine->connect(connect_mode::open), 0);
    harbelt_log2* q = nullptr;
    ASSERT_EQ(engine->open_query("select * from t", 0, &q), 0);
    EXPECT_EQ(q->move_first(), 0);
    q->Release();
    EXPECT_EQ(engine->Release(), 0u);
    ASSERT_TRUE(FreeLibrary(module));
    module = nullptr;
  };
  harbelt_data2* first = entry<create_harbelt_data_fn>("create_harbelt_data")();
  ASSERT_NE(first, nullptr);
  write_and_read(first);
  first->Release();
  load_use_and_unload();
  // What the platform keeps for a module once seen is made by now.
  load_use_and_unload();
  // The count is the whole process's: other threads may still hold a block
  // or two of their last messages when it is read. What an unload leaves
  // behind grows with the loads; that does not.
  constexpr long kLoads = 6;
  const long before = live_allocations();
  for (long i = 0; i < kLoads; ++i) load_use_and_unload();
  EXPECT_LT(live_allocations() - before, kLoads);
}

TEST_F(EngineModule, PluginFaceHandsOutTheEngine) {
  harbelt_plugin* plugin = entry<get_plugin_fn>("HarbeltGetPlugin")();
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->query_interface(IID_harbelt_log), nullptr);
  auto* engine = static_cast<harbelt_data2*>(plugin->query_interface(IID_harbelt_data2));
  ASSERT_NE(engine, nullptr);
  engine->AddRef();
  write_and_read(engine);
  engine->Release();
  EXPECT_EQ(plugin->release(), 0u);
}

TEST_F(EngineModule, ComClassesAfterRegistration) {
  ASSERT_EQ(entry<register_fn>("DllRegisterServer")(), S_OK);
  void* out = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_harbelt_database, nullptr, CLSCTX_INPROC_SERVER, IID_harbelt_data2, &out), S_OK);
  auto* engine = static_cast<harbelt_data2*>(static_cast<IUnknown*>(out));
  write_and_read(engine);
  engine->Release();

  ASSERT_EQ(CoCreateInstance(CLSID_harbelt_query, nullptr, CLSCTX_INPROC_SERVER, IID_harbelt_log2, &out), S_OK);
  auto* record_set = static_cast<harbelt_log2*>(static_cast<IUnknown*>(out));
  int open_now = 1;
  EXPECT_EQ(record_set->is_open(&open_now), 0);
  EXPECT_EQ(open_now, 0);
  EXPECT_EQ(record_set->move_first(), 1);
  record_set->Release();

  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"Harbelt.Database", &clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_harbelt_database);
  ASSERT_EQ(entry<register_fn>("DllUnregisterServer")(), S_OK);
  EXPECT_NE(CoCreateInstance(CLSID_harbelt_database, nullptr, CLSCTX_INPROC_SERVER, IID_harbelt_data2, &out), S_OK);
}

}  // namespace
