// The progress page against the update server's stand-in: an update of two
// applications from the download to installed files, the last page it
// chooses, the engine's reload and the resumed run, the check run's record,
// a file in use, the configuration backup around the copies, a total beyond
// the bar's 16-bit range, and a download paced by the test that shows its
// estimate and its minimised caption.
#include <gtest/gtest.h>

#include <hb_test.h>
#include <hb_testing.h>

#include <filesystem>
#include <functional>
#include <regex>

#include "update/core/error_list.h"
#include "update/files/config_backup.h"
#include "update/files/file_task_queue.h"
#include "update/parser/global_parser.h"
#include "update/settings/engine_settings.h"
#include "update/settings/run_state.h"
#include "update/wizard/page_progress.h"
#include "update/wizard/progress_ids.h"
#include "update/wizard/wizard_ids.h"
#include "files_fixture.h"
#include "wizard_fixture.h"
#include "zip_fixture.h"

namespace wizardtest {
namespace {

constexpr const char* kPathsKey = "Software\\Quellor\\Harbelt Firewall\\Paths";

const char kCopyData[] =
    "AddToCopyList \"data.txt\", InstallDir, \"first.zip\"\r\n"
    "CheckCurrentFiles\r\nCopyFiles\r\n";
const char kCopyEngineFile[] =
    "AddToCopyList \"engine.txt\", InstallDir, \"engine.zip\"\r\n"
    "CheckCurrentFiles\r\nCopyFiles\r\n";

class ProgressPage : public wizard_test {
 protected:
  void SetUp() override {
    wizard_test::SetUp();
    app_dir_ = hbtest::make_temp_dir("apps") + "/";
    // Installed build 612 of both; the server offers 700.
    const std::string installed = updtest::file_bytes(updtest::versioned_module("612"));
    hbtest::write_file(app_dir_ + "first.dll", installed);
    hbtest::write_file(app_dir_ + "qupdate.dll", installed);
    hbtest::write_file(app_dir_ + "data.txt", "old data");
    hbtest::write_file(app_dir_ + "engine.txt", "old engine");
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, kPathsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    for (const char* exec : {"first.dll", "qupdate.dll"})
      RegSetValueExA(key, exec, 0, REG_SZ, reinterpret_cast<const BYTE*>(app_dir_.c_str()),
                     static_cast<DWORD>(app_dir_.size() + 1));
    RegCloseKey(key);
    versions_ini_ = program_ini();
    std::filesystem::remove(versions_ini_);
    file_exist_answer() = 20;
    settings().counter = 0;
  }
  void TearDown() override {
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kPathsKey);
    file_exist_answer() = 0;
    wizard_test::TearDown();
  }

  static std::string program_ini() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string ini = path;
    // Only the program's own extension goes, not a dot in a folder's name.
    const size_t dot = ini.rfind('.'), slash = ini.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ini.resize(dot);
    return ini + ".ini";
  }

  // Serves the two archives and the description naming them; the engine's
  // copy script is given, the application's copies "data.txt".
  void serve_update(const std::string& engine_script, const std::string& extra = "",
                    int engine_build = 700) {
    const std::string engine = served("engine.zip"), first = served("first.zip");
    ASSERT_TRUE(updtest::write_zip(engine, {{"update.qis", engine_script},
                                            {"engine.txt", "new engine"}}));
    ASSERT_TRUE(updtest::write_zip(first, {{"install.qis", kCopyData},
                                           {"update.qis", "ExitUpdate\r\n"},
                                           {"data.txt", "new data"}}));
    const std::string description =
        "[Components]\r\n"
        "ID=1\r\nFileName=first.zip\r\nDescr=First\r\nSize=" +
        std::to_string(std::filesystem::file_size(first)) +
        "\r\n\r\n"
        "ID=2\r\nFileName=engine.zip\r\nDescr=Engine\r\nSize=" +
        std::to_string(std::filesystem::file_size(engine)) +
        "\r\n\r\n"
        "[Apps]\r\n"
        "ID=0\r\nTitle=\"Engine\"\r\nScript=2\r\nBuild=" + std::to_string(engine_build) +
        "\r\nExec=qupdate.dll\r\nComps=2\r\n"
        "\r\n"
        "ID=1\r\nTitle=\"First\"\r\nScript=1\r\nBuild=700\r\nExec=first.dll\r\nComps=1\r\n" +
        extra;
    hbtest::write_file(local("update2.qus"), description);
    start(updserver::options{});
  }

  // Runs the update set from the progress page, as the type page hands
  // over, until a page after it is active (its id) or the sheet ends (0).
  // watch sees the sheet at every idle moment of the progress page and once
  // on the page after it.
  UINT run_progress(INT_PTR* result = nullptr, int* bar_high = nullptr,
                    const std::function<void(CWizard& sheet)>& watch = {}) {
    CUpdateParser& parser = global_parser();
    if (current_run().mode != 8) {
      parser.clear();
      parser.load_file("update2.qus");
      parser.find_app();
      parser.mark_updates();
    }
    CWizard sheet;
    sheet.add_update_pages();
    if (current_run().mode != 8) sheet.SetActivePage(2);
    UINT reached = 0;
    const INT_PTR r = run(sheet, [&](HWND dialog) {
      const UINT id = page_id(sheet);
      if (watch) watch(sheet);
      if (id == IDD_PAGE_PROGRESS) return true;
      reached = id;
      if (bar_high)
        *bar_high = static_cast<int>(
            SendDlgItemMessageA(sheet.GetPage(2)->m_hWnd, IDC_PROGRESS_BAR, PBM_GETRANGE, FALSE, 0));
      EndDialog(dialog, IDCANCEL);
      return false;
    });
    if (result) *result = r;
    return reached;
  }

  bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }
  std::string backup_path() const { return local("backup" + std::to_string(settings().counter) + ".bin"); }

  std::string app_dir_, versions_ini_;
};

TEST_F(ProgressPage, AnUpdateDownloadsCopiesRunsBothScriptsAndEndsOnTheFinalPage) {
  serve_update(kCopyEngineFile);
  EXPECT_EQ(run_progress(), UINT(IDD_PAGE_FINAL)) << critical_errors();
  EXPECT_FALSE(has_critical_error()) << critical_errors();
  EXPECT_EQ(hbtest::read_file(local("first.zip")), hbtest::read_file(served("first.zip")));
  EXPECT_EQ(hbtest::read_file(app_dir_ + "data.txt"), "new data");
  EXPECT_EQ(hbtest::read_file(app_dir_ + "engine.txt"), "new engine");
  EXPECT_TRUE(logged("[update_script] invoke update.qis/"));
  EXPECT_TRUE(logged("[update_script] invoke install.qis/"));
  char version[32] = "";
  GetPrivateProfileStringA("Versions", "first.dll", "", version, sizeof version, versions_ini_.c_str());
  EXPECT_STREQ(version, "700");
  // The page's log lines in their order.
  const std::string text = log();
  size_t at = 0;
  for (const char* line :
       {"[progress] execute general script", "Restore from registry: setOldFiles content (",
        "Restore from registry: setOtherFiles content(", "Exclude other cfg files: setOldFiles content:",
        "Building download list", "[qupdate.dll] APP 1/1/0", "[first.dll] APP 1/1/0",
        "Building download list done", "Load new files: setNewFiles content:",
        "Exclude new files: setOldFiles content:", "GetScriptHost::ExecuteCopyScripts() started",
        "GetScriptHost::ExecuteCopyScripts() finished", "CPageProgress::OnWizardNext()"}) {
    const size_t found = text.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << text;
    at = found;
  }
}

TEST_F(ProgressPage, AFileInUseEndsOnTheRestartPage) {
  serve_update(kCopyEngineFile);
  filestest::held_file holder(app_dir_ + "data.txt", FILE_SHARE_READ);
  ASSERT_TRUE(holder.wait_ready());
  EXPECT_EQ(run_progress(), UINT(IDD_PAGE_RESTART)) << critical_errors();
  EXPECT_TRUE(current_run().restart_needed);
  EXPECT_EQ(hbtest::read_file(app_dir_ + "data.txt"), "old data") << "replaced at the restart";
  EXPECT_EQ(hbtest::read_file(app_dir_ + "engine.txt"), "new engine");
}

TEST_F(ProgressPage, TheBackupHoldsTheReplacedFilesAndIsClosedAfterTheScripts) {
  serve_update(kCopyEngineFile);
  EXPECT_EQ(run_progress(), UINT(IDD_PAGE_FINAL)) << critical_errors();
  EXPECT_EQ(settings().counter, 1);
  const std::string backup = hbtest::read_file(backup_path());
  ASSERT_GT(backup.size(), 8u);
  EXPECT_NE(backup.find("data.txt"), std::string::npos);
  EXPECT_NE(backup.find("engine.txt"), std::string::npos);
  EXPECT_EQ(backup.substr(backup.size() - 4), std::string(4, '\0')) << "the end marker";
  // Nothing open is left to a later step.
  EXPECT_TRUE(backup_close());
  EXPECT_EQ(hbtest::read_file(backup_path()), backup);
}

TEST_F(ProgressPage, AReloadSavesTheSelectionAndTheResumedRunSkipsTheEnginesScript) {
  serve_update(std::string(kCopyEngineFile) + "RestartUpdate\r\n");
  INT_PTR result = 0;
  EXPECT_EQ(run_progress(&result), 0u) << critical_errors();
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(current_run().reload_needed);
  EXPECT_EQ(hbtest::read_file(app_dir_ + "engine.txt"), "new engine");
  EXPECT_EQ(hbtest::read_file(app_dir_ + "data.txt"), "old data") << "no install script yet";
  EXPECT_EQ(ini("ParserState", "App 00000001"), "1, 1");
  const size_t first_part = hbtest::read_file(backup_path()).size();

  // The launcher runs the engine again in mode 8.
  clear_errors();
  HbTestReset(HB_RESET_DEBUG_OUTPUT);
  global_parser().clear();
  current_run().reload_needed = false;
  current_run().mode = 8;
  EXPECT_EQ(run_progress(), UINT(IDD_PAGE_FINAL)) << critical_errors();
  EXPECT_FALSE(logged("[update_script] invoke update.qis/"));
  EXPECT_TRUE(logged("[update_script] invoke install.qis/"));
  EXPECT_EQ(hbtest::read_file(app_dir_ + "data.txt"), "new data");
  // One backup across both parts, its records following on.
  EXPECT_EQ(settings().counter, 1);
  const std::string backup = hbtest::read_file(backup_path());
  EXPECT_GT(backup.size(), first_part);
  EXPECT_NE(backup.find("engine.txt"), std::string::npos);
  EXPECT_NE(backup.find("data.txt", first_part), std::string::npos);

  // A restore plays back both parts' records.
  current_run().mode = 6;
  ASSERT_TRUE(backup_open());
  restore_all();
  backup_close();
  EXPECT_FALSE(has_critical_error()) << critical_errors();
  EXPECT_EQ(hbtest::read_file(app_dir_ + "engine.txt"), "old engine");
  EXPECT_EQ(hbtest::read_file(app_dir_ + "data.txt"), "old data");
}

TEST_F(ProgressPage, ResumingTakesTheFlagsProgramAndRescanAndRemovesBoth) {
  serve_update(kCopyEngineFile);
  set_ini("Flags", "RescanOnRestart", "yes");
  set_ini("Flags", "UpdateProgram", "first.dll");
  current_run().mode = 8;
  current_run().app_to_update = "gone.dll";
  EXPECT_EQ(run_progress(), UINT(IDD_PAGE_FINAL)) << critical_errors();
  EXPECT_TRUE(logged("[resume] program to update changed gone.dll->first.dll"));
  EXPECT_EQ(current_run().app_to_update, "first.dll");
  EXPECT_TRUE(logged("[resume] RescanOnRestart - skip load state, update all existing and unactual"));
  EXPECT_EQ(hbtest::read_file(app_dir_ + "data.txt"), "new data");
  EXPECT_EQ(ini("Flags", "RescanOnRestart"), "<none>");
  EXPECT_EQ(ini("Flags", "UpdateProgram"), "<none>");
}

TEST_F(ProgressPage, ACheckRunRecordsWhichApplicationsNeedAnUpdate) {
  // The engine is up to date (612 installed and offered).
  serve_update(kCopyEngineFile,
               "\r\nID=3\r\nTitle=\"Absent\"\r\nScript=1\r\nBuild=700\r\nExec=absent.dll\r\nComps=1\r\n",
               612);
  for (bool invisible : {true, false}) {
    SCOPED_TRACE(invisible);
    set_ini("NeedToUpdate", "stale.dll", "1");
    current_run().mode = 7;
    current_run().invisible = invisible;
    INT_PTR result = 0;
    EXPECT_EQ(run_progress(&result), 0u) << critical_errors();
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(ini("NeedToUpdate", "first.dll"), "1");
    EXPECT_EQ(ini("NeedToUpdate", "qupdate.dll"), "0");
    EXPECT_EQ(ini("NeedToUpdate", "absent.dll"), "<none>");
    EXPECT_EQ(ini("NeedToUpdate", "stale.dll"), "<none>");
    EXPECT_TRUE(logged("[absent.dll] do not found"));
    EXPECT_TRUE(logged("[first.dll] update flag 1"));
    EXPECT_TRUE(server_.requests().empty());
    EXPECT_EQ(hbtest::read_file(app_dir_ + "data.txt"), "old data");
  }
}

TEST_F(ProgressPage, DownloadOnlyEndsOnTheFinalPageWithoutScripts) {
  serve_update(kCopyEngineFile);
  current_run().mode = 1;
  EXPECT_EQ(run_progress(), UINT(IDD_PAGE_FINAL)) << critical_errors();
  EXPECT_EQ(hbtest::read_file(local("engine.zip")), hbtest::read_file(served("engine.zip")));
  EXPECT_FALSE(logged("[update_script] invoke"));
  EXPECT_EQ(hbtest::read_file(app_dir_ + "data.txt"), "old data");
}

TEST_F(ProgressPage, InstallOnlyUsesTheArchivesHereAndAMissingOneEndsOnTheErrorPage) {
  serve_update(kCopyEngineFile);
  for (bool missing : {false, true}) {
    SCOPED_TRACE(missing);
    for (const char* name : {"engine.zip", "first.zip"})
      std::filesystem::copy_file(served(name), local(name),
                                 std::filesystem::copy_options::overwrite_existing);
    if (missing) std::filesystem::remove(local("first.zip"));
    hbtest::write_file(app_dir_ + "data.txt", "old data");
    clear_errors();
    current_run() = run_state{};
    current_run().mode = 2;
    EXPECT_EQ(run_progress(), UINT(missing ? IDD_PAGE_ERROR : IDD_PAGE_FINAL)) << critical_errors();
    EXPECT_TRUE(server_.requests().empty());
    EXPECT_EQ(hbtest::read_file(app_dir_ + "data.txt"), missing ? "old data" : "new data");
  }
}

TEST_F(ProgressPage, ATotalBeyond64MegabytesGetsAThirtyTwoBitRange) {
  // 70 MB of which all but the last bytes are already here: the download
  // resumes and brings only those.
  const uint32_t size = 70u << 20;
  const std::string archive = updtest::sized_zip(size, '\0');
  ASSERT_TRUE(hbtest::write_file(served("big.zip"), archive));
  ASSERT_TRUE(hbtest::write_file(local("big.zip"), archive.substr(0, size - 16)));
  hbtest::write_file(local("update2.qus"),
                     "[Components]\r\nID=1\r\nFileName=big.zip\r\nDescr=Big\r\nSize=" +
                         std::to_string(size) +
                         "\r\n\r\n[Apps]\r\nID=1\r\nTitle=\"First\"\r\nScript=1\r\nBuild=700\r\n"
                         "Exec=first.dll\r\nComps=1\r\n");
  start(updserver::options{});
  current_run().mode = 1;
  int high = 0;
  EXPECT_EQ(run_progress(nullptr, &high), UINT(IDD_PAGE_FINAL)) << critical_errors();
  EXPECT_EQ(high, int(size / 1024));
  EXPECT_EQ(std::filesystem::file_size(local("big.zip")), size);
}

// The server lets the file go in parts while the layer's clock stands
// still between them, so each part's first block is the one report the
// page gets for it, at a time and a count the test knows.
TEST_F(ProgressPage, ALiveDownloadShowsItsEstimatePastTenThousandBytesAndItsCaptionWhileMinimised) {
  const uint32_t size = 100000;
  ASSERT_TRUE(hbtest::write_file(served("big.zip"), updtest::sized_zip(size, 'z')));
  hbtest::write_file(
      local("update2.qus"),
      "[Components]\r\nID=1\r\nFileName=big.zip\r\nDescr=Big\r\nSize=" + std::to_string(size) +
          "\r\n\r\n[Apps]\r\nID=1\r\nTitle=\"First\"\r\nScript=1\r\nBuild=700\r\n"
          "Exec=first.dll\r\nComps=1\r\n");
  updserver::options o;
  o.faults["/update/big.zip"] = {updserver::fault::paced, 0, {}};
  start(o);
  current_run().mode = 1;
  HbClockSetVirtual(TRUE);
  struct real_clock {
    ~real_clock() { HbClockSetVirtual(FALSE); }
  } clock_back;

  const std::string product = "<COMPANY> Products Update",
                    calculating = "Calculating estimated time...";
  auto text = [](HWND window, int id) {
    char value[256] = {};
    GetWindowTextA(id ? GetDlgItem(window, id) : window, value, sizeof value);
    return std::string(value);
  };
  // Everything let go is in the file and the worker waits for more.
  auto consumed = [&](uint64_t bytes) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return GetFileAttributesExA(local("big.zip").c_str(), GetFileExInfoStandard, &data) &&
           data.nFileSizeLow == bytes && HbInternetWaitingCalls() > 0;
  };
  // Each step moves the clock, then lets a part go; the next waits for what
  // the page shows of it.
  int step = 0;
  std::string caption, estimate, last_title;
  bool minimised_at_end = false;
  const UINT reached = run_progress(nullptr, nullptr, [&](CWizard& sheet) {
    HWND page = sheet.GetPage(2)->m_hWnd;
    const std::string title = text(sheet.m_hWnd, 0), shown = text(page, IDC_PROGRESS_ESTIMATE);
    if (page_id(sheet) != IDD_PAGE_PROGRESS) {
      last_title = title;
      minimised_at_end = IsIconic(sheet.m_hWnd) != FALSE;
      return;
    }
    switch (step) {
      case 0:  // the worker has taken its start time
        if (!HbInternetWaitingCalls()) return;
        ShowWindow(sheet.m_hWnd, SW_MINIMIZE);
        EXPECT_EQ(text(sheet.m_hWnd, 0), product) << "no caption yet";
        HbClockAdvance(1000);
        server_.release(9216);
        break;
      case 1:  // time has passed, but not 10000 bytes
        if (title == product) return;
        EXPECT_EQ(title.rfind("Downloaded: ", 0), 0u) << title;
        EXPECT_EQ(title, text(page, IDC_PROGRESS_STATE)) << "the report's text";
        EXPECT_EQ(shown, calculating);
        caption = title;
        break;
      case 2:
        if (!consumed(9216)) return;
        HbClockAdvance(1000);
        server_.release(784);
        break;
      case 3:  // 10000 at most, still no estimate
        if (title == caption) return;
        EXPECT_EQ(title.rfind("Downloaded: ", 0), 0u) << title;
        EXPECT_EQ(shown, calculating);
        break;
      case 4:
        if (!consumed(10000)) return;
        HbClockAdvance(8000);
        server_.release(1024);
        break;
      case 5:  // past 10000 bytes after 10 s: a minute and a half, less the block just read
        if (shown == calculating) return;
        estimate = shown;
        caption = title;
        // The rest, whose reports (the connection's end among them) would
        // estimate again.
        server_.release(size - 11024);
        break;
      default: return;
    }
    ++step;
  });
  EXPECT_EQ(reached, UINT(IDD_PAGE_FINAL)) << critical_errors();
  EXPECT_EQ(step, 6);
  EXPECT_TRUE(std::regex_match(estimate, std::regex("Estimated time left:1 min 2[0-9] sec")))
      << estimate;
  EXPECT_EQ(caption.rfind("Downloaded: ", 0), 0u) << caption;
  EXPECT_TRUE(minimised_at_end);
  EXPECT_EQ(last_title, product) << "the caption is cleared after the download";
  EXPECT_EQ(std::filesystem::file_size(local("big.zip")), size);
}

TEST_F(ProgressPage, TheEstimateShowsTheLargestUnitThatFits) {
  struct {
    double ms;
    const char* text;
  } cases[] = {{3723000, "Estimated time left:1 hr 2 min 3 sec"},
               {125000, "Estimated time left:2 min 5 sec"},
               {59999, "Estimated time left:59 sec"},
               {0, "Estimated time left:0 sec"}};
  for (const auto& c : cases) EXPECT_EQ(CPageProgress::estimate_text(c.ms), c.text) << c.ms;
}

}  // namespace
}  // namespace wizardtest
