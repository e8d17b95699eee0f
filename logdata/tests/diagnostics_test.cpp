// The connection diagnosis made to fail one step at a time in the test's
// root, the reports it leads to, and the error dialogs that wait for the
// host's window thread.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>
#include <hb_testing.h>

#include "dialogs/engine_boxes.h"
#include "dialogs/error_dialogs.h"
#include "engine_fixture.h"
#include "engine_resources.h"
#include "fake_host.h"
#include "hb_test.h"
#include "resource_ids.h"

_string check_module_version(const char* path, UINT load_error, UINT version_error, uint32_t minimum_most,
                             uint32_t minimum_least);

namespace {

using enginetest::dialog_driver;

const std::string kSupport = "https://www.harbelt.com/support/database.html";

// The Access driver's path as an installation enters it in the registry.
// The ODBC libraries are loaded first: a process enters the machine's own
// driver when it first loads them.
constexpr const char* kAccessDriverKey = "Software\\ODBC\\ODBCINST.INI\\Microsoft Access Driver (*.mdb)";

void set_access_driver(const std::string& path) {
  FreeLibrary(LoadLibraryA("odbc32.dll"));
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kAccessDriverKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, "Driver", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()), DWORD(path.size() + 1));
  RegCloseKey(key);
}

std::string access_driver() {
  FreeLibrary(LoadLibraryA("odbc32.dll"));
  char path[1024] = {};
  DWORD size = sizeof path - 1;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kAccessDriverKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "";
  const LSTATUS read = RegQueryValueExA(key, "Driver", nullptr, nullptr, reinterpret_cast<BYTE*>(path), &size);
  RegCloseKey(key);
  return read == ERROR_SUCCESS ? path : "";
}

class Diagnostics : public enginetest::Engine {
 protected:
  void SetUp() override {
    Engine::SetUp();
    enginetest::use_engine_resources();
    temp = hbtest::make_temp_dir("temp");
    SetEnvironmentVariableA("TEMP", temp.c_str());
    SetEnvironmentVariableA("TMP", temp.c_str());
    driver_before = access_driver();
  }
  // The name a damaged copy of the database takes first on the day the
  // virtual clock holds from now on, until keep_damaged_database.
  std::string first_kept_name_today(WORD day_of_month = 4) {
    open();
    EXPECT_EQ(db->close_connection(), 0);
    const SYSTEMTIME noon{2026, 3, 0, day_of_month, 12, 0, 0, 0};
    HbSetSystemTime(&noon);
    HbClockSetVirtual(TRUE);
    SYSTEMTIME local{};
    GetLocalTime(&local);
    char day[32];
    std::snprintf(day, sizeof day, ".damaged-%04u-%02u-%02u", local.wYear, local.wMonth, local.wDay);
    return db_path() + day;
  }
  // A damaged database and its journal replaced by a new database, as the
  // user's OK in the damaged-file dialog has it; the clock runs again.
  bool keep_damaged_database() {
    hbtest::write_file(db_path(), "damaged");
    hbtest::write_file(db_path() + "-wal", "its journal");
    db->corrupt_file_text = "[Microsoft][ODBC Microsoft Access Driver] Unrecognized database format.";
    dialog_driver driver([&](HWND d, int) {
      PostMessageA(d, WM_COMMAND, IDOK, 0);
      return false;
    });
    const bool replaced = db->recover_corrupt_file();
    HbClockSetVirtual(FALSE);
    HbSetSystemTime(nullptr);
    return replaced;
  }
  void TearDown() override {
    HbSimulateDiskFree(nullptr, 0);
    // The registry lives as long as the process: a test that enters another
    // Access driver must not leave it to the tests after it.
    if (access_driver() != driver_before) set_access_driver(driver_before);
    Engine::TearDown();
  }
  std::string reason() const { return db->connect_error_reason.c_str(); }
  std::string description() const { return db->connect_error_description.c_str(); }
  std::string link() const { return db->connect_error_link.c_str(); }

  std::string temp;
  std::string driver_before;
};

TEST_F(Diagnostics, AllGoodFindsNoCauseAndLeavesNoProbeFile) {
  EXPECT_FALSE(db->check_connection_errors("Can't create DSN.", 1));
  EXPECT_EQ(reason(), "");
  EXPECT_EQ(description(), "");
  EXPECT_STREQ(db->connect_error_text.c_str(), "Can't create DSN.");
  EXPECT_FALSE(enginetest::exists(db_path()));  // the database itself is never created by the test
  EXPECT_FALSE(enginetest::exists(db_path() + "_test"));
  EXPECT_TRUE(std::filesystem::is_empty(temp));
  EXPECT_TRUE(logged("Check connection errors: "));
}

TEST_F(Diagnostics, AnUnwritableDatabaseFolderIsAPermissionProblem) {
  set_ini("Connection", "RelativePath", "missing/hb_data.mdb");
  EXPECT_TRUE(db->check_connection_errors("Can't create database.", 1));
  EXPECT_EQ(reason(), "DatabasePermission");
  EXPECT_EQ(description().rfind("Cannot write log because you have no permission to write to " + folder +
                                    "missing/hb_data.mdb. Error code: 3,",
                                0),
            0u)
      << description();
  EXPECT_EQ(link(), kSupport + "#2");
}

TEST_F(Diagnostics, AProbeFileLeftOrPlantedIsReplacedNeverFollowed) {
  const std::string target = folder + "elsewhere.txt";
  hbtest::write_file(target, "keep me");
  ASSERT_EQ(symlink(target.c_str(), (db_path() + "_test").c_str()), 0);
  EXPECT_FALSE(db->check_connection_errors(nullptr, 1)) << description();
  EXPECT_EQ(hbtest::read_file(target), "keep me");
  EXPECT_FALSE(std::filesystem::is_symlink(db_path() + "_test"));
  EXPECT_FALSE(enginetest::exists(db_path() + "_test"));
}

TEST_F(Diagnostics, FreeSpaceBelow512000BytesIsAFullDisk) {
  HbSimulateDiskFree(folder.c_str(), 512000);
  EXPECT_FALSE(db->check_connection_errors(nullptr, 1)) << description();
  HbSimulateDiskFree(folder.c_str(), 511999);
  EXPECT_TRUE(db->check_connection_errors(nullptr, 1));
  EXPECT_EQ(reason(), "DiskFull");
  EXPECT_EQ(description(), "Cannot write log because you have only 499 KB free on drive " + folder +
                               ". Please free at least 500KB of disk space.");
  EXPECT_EQ(link(), kSupport + "#3");
}

TEST_F(Diagnostics, AMissingTemporaryFolderIsReported) {
  const std::string missing = temp + "/gone";
  SetEnvironmentVariableA("TMP", missing.c_str());
  EXPECT_TRUE(db->check_connection_errors(nullptr, 1));
  EXPECT_EQ(reason(), "TempPermission");
  EXPECT_EQ(description(),
            "Cannot write log because you have no permission to write to TEMP or TMP directory (" + missing + ")");
  EXPECT_EQ(link(), kSupport + "#5");
  EXPECT_TRUE(std::filesystem::is_empty(temp));  // TEMP's probe file was removed
}

TEST_F(Diagnostics, AnUnwritableDataSourceStoreIsReported) {
  const std::string hive = HbRegistryHivePath(HKEY_CURRENT_USER);
  ASSERT_FALSE(hive.empty());
  RegFlushKey(HKEY_CURRENT_USER);
  std::filesystem::remove_all(hive);
  std::filesystem::create_directories(hive);  // a hive that cannot be written
  const bool found = db->check_connection_errors(nullptr, 1);
  std::filesystem::remove_all(hive);
  if (!found) GTEST_SKIP() << "the registry keeps writing without its hive file";
  EXPECT_EQ(reason(), "RegPermission");
  EXPECT_EQ(description(),
            "Cannot write log because you have no permission to write to HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI");
  EXPECT_EQ(link(), kSupport + "#4");
}

TEST_F(Diagnostics, AModuleThatCannotBeLoadedBecomesItsLoadText) {
  const std::string missing = folder + "odbc32.dll";
  _string text = check_module_version(missing.c_str(), IDS_CANNOT_LOAD_MANAGER, IDS_OLD_MANAGER, 0x00030208,
                                      0x11330002);
  EXPECT_EQ(std::string(text.c_str()).rfind("Cannot load ODBC driver " + missing + ". Error code: ", 0), 0u)
      << text.c_str();
}

std::string old_driver() { return hbtest::test_dir() + "/old_driver.dll"; }

std::string too_old_text(const std::string& path) {
  return "Version of MS Access ODBC driver " + path + " is 3.520.4403.2. Please install version 4.0.4403.2 or higher";
}

TEST_F(Diagnostics, AVersionIsComparedMostSignificantWordFirst) {
  // The old driver is 3.520.4403.2.
  struct Case {
    uint32_t most, least;
    bool passes;
  };
  const Case cases[] = {
      {0x00030208, 0x11330002, true},   // equal to the minimum
      {0x00030208, 0x11330001, true},
      {0x00030208, 0x11330003, false},  // one below in the least significant word
      {0x00040000, 0x11330002, false},  // the Access driver's minimum
      {0x00030209, 0x00000000, false},  // a lower most significant word, whatever the least
  };
  for (const Case& c : cases) {
    _string text = check_module_version(old_driver().c_str(), IDS_CANNOT_LOAD_ACCESS, IDS_OLD_ACCESS, c.most, c.least);
    EXPECT_EQ(text.c_str(), c.passes ? std::string() : too_old_text(old_driver())) << std::hex << c.most << c.least;
  }
}

TEST_F(Diagnostics, TheAccessDriverOfTheRegistryIsLoadedAndItsVersionRead) {
  struct Case {
    std::string driver;
    std::string error;
  };
  const Case cases[] = {
      // No path is a driver that cannot be loaded.
      {"", "Cannot load MS Access ODBC driver . Error code: 7E, description: "},
      {old_driver(), too_old_text(old_driver())},
  };
  for (const Case& c : cases) {
    set_access_driver(c.driver);
    db->odbc_init_errors = "";
    EXPECT_TRUE(db->check_odbc_init_errors("Cannot create database.", 1 | 4)) << c.driver;
    EXPECT_EQ(std::string(db->odbc_init_errors.c_str()).rfind("Cannot create database.\n" + c.error, 0), 0u)
        << db->odbc_init_errors.c_str();
  }
}

TEST_F(Diagnostics, AnOpenWithoutHostNamesAWrongAccessDriver) {
  set_access_driver(old_driver());
  db->defer_error_dialogs = true;  // recorded, not shown
  ASSERT_EQ(db->open_connection(), 0);
  EXPECT_EQ(std::string(db->odbc_init_errors.c_str()),
            "You have wrong version of MS Access ODBC driver (GUID)\n" + too_old_text(old_driver()));
}

TEST_F(Diagnostics, GoodComponentsWithFlagFourRecordNothing) {
  EXPECT_FALSE(db->check_odbc_init_errors("Cannot create database.", 1 | 4));
  EXPECT_STREQ(db->odbc_init_errors.c_str(), "");
  EXPECT_FALSE(logged("Check ODBC init errors: "));
}

TEST_F(Diagnostics, WithAHostAndShowErrorOffNothingIsRecorded) {
  enginetest::fake_host host;
  db->set_host(&host);
  set_ini("Connection", "ShowError", "no");
  set_ini("Connection", "RelativePath", "missing/hb_data.mdb");
  EXPECT_FALSE(db->check_connection_errors("Can't create database.", 3));
  EXPECT_FALSE(db->check_odbc_init_errors("Can't load ODBC drivers.", 3));
  EXPECT_EQ(reason(), "");
  EXPECT_STREQ(db->connect_error_text.c_str(), "");
  EXPECT_STREQ(db->odbc_init_errors.c_str(), "");
  db->set_host(nullptr);
}

TEST_F(Diagnostics, AWorkerThreadDefersTheDialogToTheWindowThread) {
  set_ini("Connection", "RelativePath", "missing/hb_data.mdb");
  int shown = 0;
  std::string caption, message;
  dialog_driver driver([&](HWND d, int) {
    ++shown;
    char text[256] = {};
    GetWindowTextA(d, text, sizeof text);
    caption = text;
    GetDlgItemTextA(d, IDC_CONNECT_MESSAGE, text, sizeof text);
    message = text;
    EndDialog(d, IDOK);
    return false;
  });
  std::thread worker([&] { db->check_connection_errors("Can't create database.", 3); });
  worker.join();
  EXPECT_EQ(shown, 0);
  EXPECT_TRUE(db->defer_error_dialogs);
  EXPECT_EQ(reason(), "DatabasePermission");

  db->show_deferred_errors();  // plug-in command 4, on the window thread
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(caption, "Connection Error");
  EXPECT_EQ(message, description());
  EXPECT_FALSE(db->defer_error_dialogs);
}

TEST_F(Diagnostics, ADeferredDamagedFileIsReplacedWhenTheUserAgreesAndTheHostIsTold) {
  open();
  ASSERT_EQ(db->close_connection(), 0);
  hbtest::write_file(db_path(), "damaged");
  enginetest::fake_host host;
  db->set_host(&host);
  db->defer_error_dialogs = true;
  db->corrupt_file_text = "[Microsoft][ODBC Microsoft Access Driver] Unrecognized database format.";
  std::string caption;
  dialog_driver driver([&](HWND d, int) {
    char text[256] = {};
    GetWindowTextA(d, text, sizeof text);
    caption = text;
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDC_ODBC_ERROR)));
    PostMessageA(d, WM_COMMAND, IDOK, 0);
    return false;
  });
  db->show_deferred_errors();
  EXPECT_EQ(caption, "Database Error");
  EXPECT_NE(hbtest::read_file(db_path()), "damaged");
  EXPECT_TRUE(logged("File " + db_path() + " is corrupt trying create new."));
  bool told = false;
  for (const auto& n : host.notifications)
    if (n.code == 10000 && n.data == std::string("\1\0\0\0", 4)) told = true;
  EXPECT_TRUE(told);
  db->set_host(nullptr);
}

// The answer that makes a new database keeps the damaged one beside it,
// with its journal, under a name of its own: an earlier kept file stays.
TEST_F(Diagnostics, TheDamagedFileIsKeptBesideTheNewDatabase) {
  const std::string earlier = first_kept_name_today(), kept = earlier + "-2";
  hbtest::write_file(earlier, "kept earlier");
  ASSERT_TRUE(keep_damaged_database());
  EXPECT_EQ(hbtest::read_file(earlier), "kept earlier");
  EXPECT_EQ(hbtest::read_file(kept), "damaged");
  EXPECT_EQ(hbtest::read_file(kept + "-wal"), "its journal");
  EXPECT_FALSE(enginetest::exists(db_path() + "-wal"));
  EXPECT_NE(hbtest::read_file(db_path()), "damaged");
  EXPECT_TRUE(logged("Damaged file " + db_path() + " kept as " + kept + "."));
  open();  // the new database is one
}

// Kept copies are few: with every number of the day taken, a new damaged
// file is still kept, and of the copies only the newest three stay, with
// their journals. Nothing else is deleted: not a link or a folder named as
// a copy (nor a link's target), nor names of other forms or databases.
TEST_F(Diagnostics, OnlyTheNewestDamagedCopiesStay) {
  namespace fs = std::filesystem;
  const std::string today = first_kept_name_today();
  hbtest::write_file(today, "copy 1");
  for (int n = 2; n <= 1000; ++n) hbtest::write_file(today + "-" + std::to_string(n), "copy " + std::to_string(n));
  hbtest::write_file(today + "-500-wal", "journal of copy 500");
  hbtest::write_file(db_path() + ".damaged-2020-01-01", "an older day");
  const std::string elsewhere = hbtest::make_temp_dir("elsewhere") + "/";
  hbtest::write_file(elsewhere + "precious", "not the engine's");
  const std::string link = db_path() + ".damaged-2020-01-02", folder_named_so = db_path() + ".damaged-2020-01-03";
  fs::create_symlink(elsewhere + "precious", link);
  fs::create_directory(folder_named_so);
  const std::string other_forms[] = {db_path() + ".damaged-notes", db_path() + ".damaged-2020-01-04-01",
                                     db_path() + ".damaged-2020-1-05", db_path() + "x.damaged-2020-01-01"};
  for (const std::string& name : other_forms) hbtest::write_file(name, "not a copy");
  ASSERT_TRUE(keep_damaged_database());
  const std::string made = today + "-1001";
  EXPECT_EQ(hbtest::read_file(made), "damaged");
  EXPECT_EQ(hbtest::read_file(made + "-wal"), "its journal");
  std::vector<std::string> copies;
  for (const auto& entry : fs::directory_iterator(fs::path(db_path()).parent_path()))
    if (entry.path().filename().string().rfind(fs::path(db_path()).filename().string() + ".damaged-", 0) == 0)
      copies.push_back(entry.path().string());
  std::sort(copies.begin(), copies.end());
  std::vector<std::string> expected = {link, folder_named_so, other_forms[1], other_forms[2], other_forms[0],
                                       today + "-1000", made, made + "-wal", today + "-999"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(copies, expected);
  EXPECT_EQ(hbtest::read_file(today + "-999"), "copy 999");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(hbtest::read_file(elsewhere + "precious"), "not the engine's");
  EXPECT_EQ(hbtest::read_file(other_forms[3]), "not a copy");
  open();  // the new database is one
}

// The database's kept copies beside it, by name.
std::vector<std::string> kept_copies(const std::string& database) {
  namespace fs = std::filesystem;
  std::vector<std::string> copies;
  for (const auto& entry : fs::directory_iterator(fs::path(database).parent_path()))
    if (entry.path().filename().string().rfind(fs::path(database).filename().string() + ".damaged-",
                                               0) == 0)
      copies.push_back(entry.path().string());
  std::sort(copies.begin(), copies.end());
  return copies;
}

// Copies are numbered after the highest kept, however many digits it has,
// and the newest three by their numbers stay, whatever the day the clock
// gave each: a clock set back, or a copy planted with a large number,
// neither prunes a new copy nor lets copies pile up.
TEST_F(Diagnostics, KeptCopiesStayNewestByWhenTheyWereMade) {
  const std::string base = db_path() + ".damaged-2026-03-";
  const struct {
    const char* name;
    std::string planted;
    std::vector<WORD> days;  // the clock's day at each damage
    std::vector<std::string> made, stay;
  } cases[] = {
      {"the clock set back",
       "",
       {10, 10, 5, 5},
       {"10", "10-2", "05-3", "05-4"},
       {"10-2", "05-3", "05-4"}},
      {"a planted copy numbered 999999999",
       "04-999999999",
       {4, 4, 4, 4},
       {"04-1000000000", "04-1000000001", "04-1000000002", "04-1000000003"},
       {"04-1000000001", "04-1000000002", "04-1000000003"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& copy : kept_copies(db_path())) std::filesystem::remove(copy);
    if (!c.planted.empty()) hbtest::write_file(base + c.planted, "planted");
    for (size_t i = 0; i < c.days.size(); ++i) {
      const std::string day = first_kept_name_today(c.days[i]);
      ASSERT_EQ(day.substr(0, base.size()), base) << "a local day of its own";
      ASSERT_TRUE(keep_damaged_database());
      EXPECT_EQ(hbtest::read_file(base + c.made[i]), "damaged") << c.made[i];
    }
    std::vector<std::string> expected;
    for (const std::string& copy : c.stay)
      expected.insert(expected.end(), {base + copy, base + copy + "-wal"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kept_copies(db_path()), expected);
  }
  open();
}

// A journal file that cannot be moved with the damaged database (another
// holds it open without letting it be renamed) keeps the database where it
// is: a journal left behind would be read into the new database. Nothing
// is replaced and no copy is left half.
TEST_F(Diagnostics, ADatabaseWhoseJournalCannotMoveStaysInPlace) {
  first_kept_name_today();
  hbtest::write_file(db_path() + "-wal", "");
  HANDLE journal =
      CreateFileA((db_path() + "-wal").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(journal, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(keep_damaged_database());
  CloseHandle(journal);
  EXPECT_TRUE(hbtest::read_file(db_path()) == "damaged") << "the database stays where it was";
  EXPECT_EQ(hbtest::read_file(db_path() + "-wal"), "its journal");
  EXPECT_EQ(kept_copies(db_path()), std::vector<std::string>{});
  EXPECT_TRUE(logged("Can't keep damaged file " + db_path() + ". Error code: 20"));
}

TEST_F(Diagnostics, AWorkersMessageBoxWaitsForTheWindowThread) {
  HbSetMessageBoxHandler([](void*, HWND, LPCSTR, LPCSTR, UINT) { return IDOK; }, nullptr);
  HbTestReset(HB_RESET_MESSAGE_BOXES);
  std::thread worker([] {
    EXPECT_FALSE(on_engine_window_thread());
    show_engine_box("Please repair database.", "Quellor Log Engine Error", MB_TASKMODAL | MB_ICONERROR);
    show_deferred_boxes();  // not the window thread: still kept
  });
  worker.join();
  EXPECT_EQ(HbMessageBoxCount(), 0);
  EXPECT_TRUE(on_engine_window_thread());
  db->show_deferred_errors();  // plug-in command 4
  ASSERT_EQ(HbMessageBoxCount(), 1);
  HB_MSGBOX_RECORD box = {};
  HbMessageBoxGet(0, &box);
  EXPECT_STREQ(box.text, "Please repair database.");
  db->show_deferred_errors();
  EXPECT_EQ(HbMessageBoxCount(), 1);  // shown once
  HbSetMessageBoxHandler(nullptr, nullptr);
}

}  // namespace
