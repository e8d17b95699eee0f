// Loading the engine settings over "update.ini", the registry and the host's
// configuration file.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <hb_test.h>

#include <afxwin.h>

#include "update/cfg/machine_conf_path.h"
#include "update/cfg/rule_storage_cfg.h"
#include "update/settings/engine_settings.h"
#include "update/settings/registry_values.h"
#include "update/settings/scrambler.h"
#include "zip_fixture.h"

namespace {

// Runs load_settings on an application object and checks both the values in settings() and what
// was written back to "update.ini". The fixture registers the file's path under this key first,
// since the load in mode 0 finds the file through it. Tests then seed the file or the registry,
// load, and compare; a key in the file wins over the registry, and the registry over the built-in
// default. The helper ini reads the file directly, so a value held only in memory is told from one
// that was stored.
constexpr const char* kPathsKey = "Software\\Quellor\\Harbelt Firewall\\Paths";

// An application of the test program's own, over a state of its own.
class CSettingsApp : public CWinApp {
 public:
  // The state is static because the base constructor receives its address before any member of
  // this class would have been built.
  CSettingsApp() : CWinApp(nullptr, &state_) {}

 private:
  static AFX_MODULE_STATE state_;
};
AFX_MODULE_STATE CSettingsApp::state_(TRUE);

// Creates the key if it is not there. A failed ASSERT leaves only this helper, and the calling
// test goes on without the value.
void set_text(HKEY root, const char* key, const char* name, const std::string& value) {
  HKEY opened = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr),
            ERROR_SUCCESS);
  // The size of a REG_SZ value counts its terminator, hence the one added.
  RegSetValueExA(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(opened);
}

void set_dword(HKEY root, const char* key, const char* name, DWORD value) {
  HKEY opened = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(opened, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(opened);
}

std::string ini(const std::string& path, const char* section, const char* key) {
  char value[512] = {};
  GetPrivateProfileStringA(section, key, "<none>", value, sizeof value, path.c_str());
  return value;
}

class LoadSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host's configuration lies in the root, whichever test asks first.
    const std::string host = hbtest::root_dir() + "/host";
    CreateDirectoryA(host.c_str(), nullptr);
    // Only the path is registered; no library is created there.
    set_text(HKEY_LOCAL_MACHINE, kPathsKey, "engine.dll", host + "/engine.dll");
    path = hbtest::make_temp_dir("settings") + "/update.ini";
    // This must be in the registry before a test calls load_settings, or the load would not use
    // this test's file.
    set_text(HKEY_LOCAL_MACHINE, kPathsKey, "update.ini", path);
  }
  std::string path;
  CSettingsApp app;
};

TEST_F(LoadSettings, AFreshRootWritesTheDownloadKeys) {
  load_settings(app, 0);
  const engine_settings& s = settings();
  EXPECT_EQ(s.settings_path, path);
  // The application's profile name points to the same file, so MFC's own profile calls work on it
  // too.
  EXPECT_STREQ(app.m_pszProfileName, path.c_str());
  const struct {
    const char* section;
    const char* key;
    std::string value;
  } written[] = {
      {"Download", "Server", "update.quellor.example"},  // a reserved name nobody can take
      {"Download", "UserName", "ftp"},
      {"Download", "Password", scramble_text("")},
      {"Download", "ServerDir", "/update"},
      {"Download", "Port", "80"},
      {"Download", "RetryCount", "5"},
      {"Download", "Protocol", "http"},
      {"Download", "SourceDir", "<none>"},
      {"Download", "TargetDir", "<none>"},
      {"log", "WriteLog", "1"},
      {"log", "TimeInFilename", "0"},
      {"General", "Stable", "1"},
      {"View", "WizardSpacing", "11"},
      {"UpdateCounter", "Counter", "<none>"},
      {"Proxy", "AutoProxy", "<none>"},
  };
  for (const auto& w : written)
    EXPECT_EQ(ini(path, w.section, w.key), w.value) << w.section << "/" << w.key;
  const std::string dir = ini(path, "Download", "DownloadDir");
  EXPECT_EQ(dir, s.download_dir);
  // The expected ending is 18 characters long: 16 for the folder's name and one for the backslash
  // on each side. The folder before it depends on the machine and is not compared.
  EXPECT_EQ(dir.substr(dir.size() - 18), "\\Downloaded Files\\");
  EXPECT_EQ(s.protocol, protocol_http);
  EXPECT_TRUE(s.auto_proxy);
  EXPECT_FALSE(s.use_proxy);
  EXPECT_EQ(s.proxy_port, 8080);
  EXPECT_EQ(s.backup_max_count, 5);
  // No "Corporate" section: corporate mode off, the local server.
  EXPECT_FALSE(s.corporate_version);
  EXPECT_EQ(std::memcmp(s.aus_addr, "\x7F\x00\x00\x01", 4), 0);
  EXPECT_EQ(s.aus_port, 802);
  // The passwords in it are scrambled only: the file is the user's alone.
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask drops the file type bits of st_mode and leaves the permissions; 0600 is read and
  // write for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The product's key names the server it used.
  std::string server;
  EXPECT_TRUE(registry_text(HKEY_LOCAL_MACHINE, "Software\\Quellor", "UpdateServer", 300, &server));
  EXPECT_EQ(server, kDefaultUpdateServer);
}

TEST_F(LoadSettings, ProtocolNamesIgnoreCaseAndOthersKeepHttp) {
  const struct {
    const char* text;
    int protocol;
  } cases[] = {{"FTP", protocol_ftp},
               {"gopher", protocol_http},
               {"HttpS", protocol_https},
               {"http", protocol_http}};
  for (const auto& c : cases) {
    WritePrivateProfileStringA("Download", "Protocol", c.text, path.c_str());
    load_settings(app, 0);
    EXPECT_EQ(settings().protocol, c.protocol) << c.text;
    // An unknown name such as "gopher" falls back to HTTP in memory only; the text in the file
    // stays as it was.
    EXPECT_EQ(ini(path, "Download", "Protocol"), c.text);
  }
}

TEST_F(LoadSettings, TheScriptsBoundsAreSettingsWithDefaults) {
  // Times are given in seconds and kept in milliseconds, memory is given in megabytes and kept in
  // bytes: "30" becomes 30000 and "16" becomes 16 << 20. Zero, negative and non-numeric texts give
  // the defaults. Results too large for 32 bits stop at UINT32_MAX: 9999999 s would be 9999999000
  // ms, and 4096 MB is 2^32 bytes, one more than fits.
  const struct {
    const char *time, *delay, *memory;
    uint32_t time_ms, delay_ms, memory_bytes;
  } cases[] = {
      {nullptr, nullptr, nullptr, 600000, 300000, 256u << 20},
      {"30", "2", "16", 30000, 2000, 16u << 20},
      {"0", "-5", "many", 600000, 300000, 256u << 20},
      {"9999999", "1", "4096", UINT32_MAX, 1000, UINT32_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time ? c.time : "none");
    // A null value deletes the key, so the first row tests absent keys. Each row sets all three
    // keys, which keeps values of the row before from leaking in.
    WritePrivateProfileStringA("Scripts", "TimeLimit", c.time, path.c_str());
    WritePrivateProfileStringA("Scripts", "DelayLimit", c.delay, path.c_str());
    WritePrivateProfileStringA("Scripts", "MemoryLimit", c.memory, path.c_str());
    load_settings(app, 0);
    EXPECT_EQ(settings().script_time_limit_ms, c.time_ms);
    EXPECT_EQ(settings().script_delay_limit_ms, c.delay_ms);
    EXPECT_EQ(settings().script_memory_limit, c.memory_bytes);
  }
}

TEST_F(LoadSettings, RegistryValuesAreTheDefaults) {
  // The file does not hold these keys yet, so the first load has to take them from the registry.
  set_dword(HKEY_CURRENT_USER, "Software\\Quellor\\qupdate\\Proxy", "UseProxy", 1);
  set_text(HKEY_LOCAL_MACHINE, "Software\\Quellor", "UpdateServer", "mirror.example");
  set_text(HKEY_CURRENT_USER, "Software\\Quellor\\qupdate\\Download", "UserName", "anna");
  set_text(HKEY_CURRENT_USER, "Software\\Quellor\\qupdate\\Download", "Password",
           scramble_text("pw1"));
  set_dword(HKEY_CURRENT_USER, "Software\\Quellor\\qupdate\\Download", "Port", 2121);
  set_dword(HKEY_CURRENT_USER, "Software\\Quellor\\log", "WriteLog", 0);
  set_dword(HKEY_CURRENT_USER, "Software\\Quellor\\qupdate\\UpdateCounter", "Counter", 7);
  load_settings(app, 0);
  const engine_settings& s = settings();
  EXPECT_TRUE(s.use_proxy);
  EXPECT_EQ(ini(path, "Proxy", "UseProxy"), "<none>");  // nothing written there
  EXPECT_EQ(s.server, "mirror.example");
  EXPECT_EQ(s.user_name, "anna");
  EXPECT_EQ(s.password, "pw1");
  // Compared after unscrambling, so the check does not depend on the exact scrambled text.
  EXPECT_EQ(unscramble_text(ini(path, "Download", "Password")), "pw1");
  EXPECT_EQ(s.port, 2121);
  EXPECT_FALSE(s.write_log);
  EXPECT_EQ(ini(path, "log", "WriteLog"), "0");
  EXPECT_EQ(s.counter, 7);
  // The file's keys win over the registry.
  WritePrivateProfileStringA("Download", "UserName", "bert", path.c_str());
  WritePrivateProfileStringA("Proxy", "UseProxy", "2", path.c_str());
  WritePrivateProfileStringA("Proxy", "ProxyPasswd", scramble_text("secret").c_str(), path.c_str());
  load_settings(app, 0);
  EXPECT_EQ(settings().user_name, "bert");
  EXPECT_FALSE(settings().use_proxy);  // on only for 1
  EXPECT_EQ(settings().proxy_password, "secret");
}

TEST_F(LoadSettings, DownloadDirGetsItsBackslash) {
  WritePrivateProfileStringA("Download", "DownloadDir", "C:\\dl", path.c_str());
  load_settings(app, 0);
  EXPECT_EQ(settings().download_dir, "C:\\dl\\");
  // The completed path is also written back, not just corrected in memory.
  EXPECT_EQ(ini(path, "Download", "DownloadDir"), "C:\\dl\\");
}

TEST_F(LoadSettings, CorporateValuesFromTheSectionOrTheRoot) {
  const uint8_t addr[4] = {10, 0, 0, 5};
  // The low byte comes first: 0x84, 0x03 is 0x0384, which is 900.
  const uint8_t port[2] = {0x84, 0x03};
  const uint8_t on = 1;
  for (const char* prefix : {"Corporate\\", ""}) {
    {
      // The inner block ends the store's life before load_settings reads the same configuration.
      rule_storage_cfg store;
      store.set_file_path(machine_conf_path());
      store.set_value((std::string(prefix) + "CorporateVersion").c_str(), nullptr, &on, 1, 0);
      store.set_value((std::string(prefix) + "AUSAddr").c_str(), nullptr, addr, 4, 0);
      store.set_value((std::string(prefix) + "AUSPort").c_str(), nullptr, port, 2, 0);
      ASSERT_TRUE(store.store());
      store.set_changed(false);
    }
    load_settings(app, 0);
    EXPECT_TRUE(settings().corporate_version) << prefix;
    EXPECT_EQ(std::memcmp(settings().aus_addr, addr, 4), 0) << prefix;
    EXPECT_EQ(settings().aus_port, 900) << prefix;
  }
}

TEST_F(LoadSettings, MakeInfoReadsBesideTheLibraryFromTheSourceFolder) {
  // The library is a module loaded from a folder of its own.
  const std::string folder = hbtest::make_temp_dir("library");
  ASSERT_TRUE(CopyFileA(updtest::versioned_module("612").c_str(), (folder + "/qupdate.dll").c_str(),
                        FALSE));
  HMODULE library = LoadLibraryA((folder + "/qupdate.dll").c_str());
  ASSERT_NE(library, nullptr);
  // In mode 3 the settings file is looked for beside this module. The path that SetUp registered
  // still exists but must not be used.
  app.m_hInstance = library;
  const std::string beside = folder + "/update.ini";
  WritePrivateProfileStringA("Download", "SourceDir", "/src/", beside.c_str());
  load_settings(app, 3);
  EXPECT_EQ(settings().settings_path, beside);
  // SourceDir supplies both the download and the target folder. Only DownloadDir is stored in the
  // file; TargetDir stays in memory.
  EXPECT_EQ(settings().download_dir, "/src/");
  EXPECT_EQ(settings().target_dir, "/src/");
  EXPECT_EQ(ini(beside, "Download", "DownloadDir"), "/src/");
  EXPECT_EQ(ini(beside, "Download", "TargetDir"), "<none>");
  // The handle is cleared before the library is unloaded, so that the application does not keep a
  // module that is gone.
  app.m_hInstance = nullptr;
  FreeLibrary(library);
}

}  // namespace
