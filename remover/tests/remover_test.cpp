// The uninstaller's wizard as a person goes through it, driven by the
// platform's input, in a root with the installation's registry values and
// an installer's log: the feedback address the opener receives, the folders
// marked in the log and the hand-over the uninstall program records.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <afxdlgs.h>
#include <hb_testing.h>

#include "hb_test.h"
#include "remover_context.h"
#include "res/resource_ids.h"

namespace {

namespace fs = std::filesystem;
using step = std::function<void(HWND)>;

HWND page_of(HWND sheet) {
  return PropSheet_GetCurrentPageHwnd(sheet);
}
void click(HWND window) {
  HbInputClickWindow(window, VK_LBUTTON);
}
void click_button(HWND sheet, int id) {
  click(GetDlgItem(sheet, id));
}
void click_on_page(HWND sheet, int id) {
  click(GetDlgItem(page_of(sheet), id));
}

class Remover : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named by its real path, as the folders marked in the log are.
    folder = fs::canonical(hbtest::make_temp_dir("inst")).string() + "/";
    fs::create_symlink(fs::path(hbtest::out_dir()) / "UNWISE", folder + "UNWISE");
    // The installation keeps its modules in folders of its own folder.
    config = folder + "config";
    fs::create_directories(config + "/ui");
    fs::create_directories(config + "/update");
    set_path("hbst_ui.dll", config + "/ui/hbst_ui.dll");
    set_path("qupdate.dll", config + "/update/qupdate.dll");
    HbSetDesktopOpener((hbtest::test_dir() + "/remover_record_start").c_str());
    started = CreateSemaphoreA(nullptr, 0, 100, "remover_test_started");
    unwise_done = CreateSemaphoreA(nullptr, 0, 100, "UNWISE_done");
    HbSetMessageBoxHandler(
        [](void* ctx, HWND, LPCSTR text, LPCSTR caption, UINT type) -> int {
          auto* self = static_cast<Remover*>(ctx);
          self->boxes.push_back(std::string(caption) + ": " + text + " " +
                                std::to_string(type & 0xF));
          if (self->answers.empty()) return IDNO;
          const int answer = self->answers.front();
          self->answers.erase(self->answers.begin());
          return answer;
        },
        this);
  }
  void TearDown() override {
    HbSetMessageBoxHandler(nullptr, nullptr);
    HbSetDesktopOpener(nullptr);
    CloseHandle(started);
    CloseHandle(unwise_done);
  }
  static void set_value(const char* key_name, const char* name, DWORD type, const void* data,
                        DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key_name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
  }
  static void set_path(const char* name, const std::string& path) {
    set_value("Software\\Quellor\\Harbelt Firewall\\Paths", name, REG_SZ, path.c_str(),
              static_cast<DWORD>(path.size() + 1));
  }
  static void leave_out_feedback() {
    const DWORD one = 1;
    set_value("Software\\Quellor\\Harbelt Firewall\\General", "DisableSettingsPageForFeedback",
              REG_DWORD, &one, sizeof one);
  }
  // Runs the wizard of the folder, one step whenever its loop is idle; a
  // wizard still open after them is ended with -2.
  int run(std::vector<step> steps) {
    struct script {
      std::vector<step>* steps;
    } s{&steps};
    HbSetDialogHandler(
        [](void* ctx, HWND dialog, int n) -> BOOL {
          auto& all = *static_cast<script*>(ctx)->steps;
          if (n < static_cast<int>(all.size())) {
            all[static_cast<size_t>(n)](dialog);
            return TRUE;
          }
          EndDialog(dialog, -2);
          return FALSE;
        },
        &s);
    const int result = run_uninstall(read_remover_context(folder));
    HbSetDialogHandler(nullptr, nullptr);
    return result;
  }
  // What the uninstall program was handed and read, once it has ended.
  std::string unwise_record() {
    EXPECT_EQ(WaitForSingleObject(unwise_done, 30000), WAIT_OBJECT_0);
    return hbtest::read_file(hbtest::root_dir() + "/UNWISE.log");
  }
  std::string folder_line() const {
    return "folder: " + folder.substr(0, folder.size() - 1) + "\n";
  }
  // Nothing was started: no address opened, no uninstall program.
  void expect_nothing_started() {
    EXPECT_EQ(WaitForSingleObject(started, 0), DWORD(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(unwise_done, 0), DWORD(WAIT_TIMEOUT));
    EXPECT_FALSE(fs::exists(hbtest::root_dir() + "/started.log"));
    EXPECT_FALSE(fs::exists(hbtest::root_dir() + "/UNWISE.log"));
  }

  std::string folder, config;
  HANDLE started = nullptr, unwise_done = nullptr;
  std::vector<int> answers;
  std::vector<std::string> boxes;
};

TEST_F(Remover, WithoutTheFeedbackPageOnePageWithoutBackHandsOver) {
  leave_out_feedback();
  ASSERT_TRUE(hbtest::write_file(folder + "install.log", "Files\r\nUser Rights\r\n"));
  bool back_shown = true;
  bool configuration_page = false;
  std::string caption;
  const int result = run({[&](HWND s) {
    back_shown = IsWindowVisible(GetDlgItem(s, IDD_PROPSHEET_BACK));
    configuration_page = GetDlgItem(page_of(s), IDC_REMOVE_CONFIG) != nullptr;
    char text[64] = {};
    GetWindowTextA(s, text, sizeof text);
    caption = text;
    EXPECT_FALSE(IsDlgButtonChecked(page_of(s), IDC_REMOVE_CONFIG));
    click_button(s, IDD_PROPSHEET_NEXT);
  }});
  EXPECT_EQ(result, IDOK);
  EXPECT_FALSE(back_shown);
  EXPECT_TRUE(configuration_page);
  EXPECT_EQ(caption, "qq");
  const std::string record = unwise_record();
  EXPECT_NE(record.find(folder_line()), std::string::npos) << record;
  EXPECT_NE(record.find("UNWISE.EXE\" install.log\n"), std::string::npos) << record;
  EXPECT_EQ(record.find("File Tree: "), std::string::npos) << "1005 was not checked";
  EXPECT_EQ(hbtest::read_file(folder + "install.log"), "Files\r\nUser Rights\r\n");
  EXPECT_EQ(WaitForSingleObject(started, 0), DWORD(WAIT_TIMEOUT)) << "no address opened";
}

// The date fields of the address as whatever receives it decodes them.
std::string date_fields(const std::string& log) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExA(log.c_str(), GetFileExInfoStandard, &data)) return "000000000";
  FILETIME local{};
  SYSTEMTIME t{};
  FileTimeToLocalFileTime(&data.ftLastWriteTime, &local);
  FileTimeToSystemTime(&local, &t);
  char text[16] = {};
  std::snprintf(text, sizeof text, "%03d%03d%03d", ((t.wYear - 1980) * 37 + 11) % 256,
                (t.wMonth * 37 + 11) % 256, (t.wDay * 37 + 11) % 256);
  return text;
}

TEST_F(Remover, FeedbackOpensTheAddressOnlyWhenChosen) {
  const struct {
    bool send;
    bool log;
  } cases[] = {{true, true}, {true, false}, {false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.send ? "send" : "no feedback") +
                 (c.log ? " with log" : " without log"));
    fs::remove(folder + "install.log");
    fs::remove(hbtest::root_dir() + "/started.log");
    if (c.log) {
      ASSERT_TRUE(hbtest::write_file(folder + "install.log", "Files\r\n"));
    }
    const std::string expected = "https://feedback.quellor.example/uninstall/000001" +
                                 date_fields(folder + "install.log") + "101110.php\n";
    bool back_shown = true, first_checked = false;
    const int result = run({[&](HWND s) {
                              back_shown = IsWindowVisible(GetDlgItem(s, IDD_PROPSHEET_BACK));
                              first_checked = IsDlgButtonChecked(page_of(s), IDC_SEND_FEEDBACK);
                              EXPECT_NE(GetDlgItem(page_of(s), IDC_SEND_FEEDBACK), nullptr)
                                  << "the feedback page first";
                              if (!c.send) click_on_page(s, IDC_NO_FEEDBACK);
                            },
                            [&](HWND s) { click_button(s, IDD_PROPSHEET_NEXT); },
                            [&](HWND s) {
                              EXPECT_TRUE(IsWindowVisible(GetDlgItem(s, IDD_PROPSHEET_BACK)));
                              click_button(s, IDD_PROPSHEET_NEXT);
                            }});
    EXPECT_EQ(result, IDOK);
    EXPECT_FALSE(back_shown);
    EXPECT_TRUE(first_checked);
    if (c.send) {
      ASSERT_EQ(WaitForSingleObject(started, 30000), WAIT_OBJECT_0);
      EXPECT_EQ(hbtest::read_file(hbtest::root_dir() + "/started.log"), expected);
    } else {
      EXPECT_EQ(WaitForSingleObject(started, 0), DWORD(WAIT_TIMEOUT));
    }
    unwise_record();
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(Remover, ConfigurationFoldersAreMarkedBeforeUserRightsWhenSafe) {
  leave_out_feedback();
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  const std::string ui = config + "/ui", update = config + "/update";
  const struct {
    std::string hbst_ui, qupdate, log, after;
  } cases[] = {
      {ui + "/hbst_ui.dll", update + "/qupdate.dll", "Files\r\nUser Rights a\r\nUser Rights b\r\n",
       "Files\r\nFile Tree: " + ui + "\r\nFile Tree: " + update +
           "\r\nUser Rights a\r\nUser Rights b\r\n"},
      {ui + "\\hbst_ui.dll", "", "Files\r\n", "Files\r\nFile Tree: " + ui + "\r\n"},
      {"/hbst_ui.dll", std::string(windows) + "/qupdate.dll", "Files\r\nUser Rights\r\n",
       "Files\r\nUser Rights\r\n"},
      {"hbst_ui.dll", "update/qupdate.dll", "Files\r\n", "Files\r\n"},
      // Values naming folders outside the installation, as a tamperer would.
      {folder + "../elsewhere/hbst_ui.dll", hbtest::make_temp_dir("other") + "/qupdate.dll",
       "Files\r\n", "Files\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hbst_ui + " " + c.qupdate);
    fs::remove(hbtest::root_dir() + "/UNWISE.log");
    set_path("hbst_ui.dll", c.hbst_ui);
    set_path("qupdate.dll", c.qupdate);
    ASSERT_TRUE(hbtest::write_file(folder + "install.log", c.log));
    const int result = run({[&](HWND s) { click_on_page(s, IDC_REMOVE_CONFIG); },
                            [&](HWND s) {
                              EXPECT_TRUE(IsDlgButtonChecked(page_of(s), IDC_REMOVE_CONFIG));
                              click_button(s, IDD_PROPSHEET_NEXT);
                            }});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(hbtest::read_file(folder + "install.log"), c.after);
    // The uninstall program reads the lines just written.
    std::string trees;
    for (size_t at = c.after.find("File Tree: "); at != std::string::npos;
         at = c.after.find("File Tree: ", at + 1))
      trees += c.after.substr(at, c.after.find('\r', at) - at) + "\n";
    const std::string record = unwise_record();
    EXPECT_EQ(record.substr(record.find(folder_line()) + folder_line().size()), trees);
  }
  // Each folder refused is traced.
  const std::string traced = HbDebugOutput();
  for (const std::string& refused :
       {std::string(""), std::string(windows), std::string("update"), folder + "../elsewhere"})
    EXPECT_NE(traced.find("configuration folder \"" + refused + "\" refused"), std::string::npos)
        << refused;
}

// A link planted as the installer's log is never read through: the file it
// points at (one only its owner may read) is not copied into a new log,
// the link stays, and the trace says the log was left alone.
TEST_F(Remover, ALinkPlantedAsTheLogIsLeftAlone) {
  leave_out_feedback();
  const std::string secret = hbtest::make_temp_dir("private") + "/secret.txt";
  ASSERT_TRUE(hbtest::write_file(secret, "secret\r\n"));
  ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
  const std::string log = folder + "install.log";
  fs::create_symlink(secret, log);
  const int result = run({[&](HWND s) { click_on_page(s, IDC_REMOVE_CONFIG); },
                          [&](HWND s) { click_button(s, IDD_PROPSHEET_NEXT); }});
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(fs::is_symlink(log)) << "nothing was put in its place";
  EXPECT_EQ(hbtest::read_file(secret), "secret\r\n");
  const std::string traced = HbDebugOutput();
  EXPECT_NE(traced.find("[-] remover: the installer's log in " + folder + " is no file: left alone"),
            std::string::npos)
      << traced;
  const std::string record = unwise_record();
  EXPECT_NE(record.find("UNWISE.EXE\" install.log\n"), std::string::npos) << record;
}

// A FIFO planted as the installer's log is no log that can be opened: the
// wizard inserts nothing, says so in its trace and ends with OK at once.
TEST_F(Remover, AFifoPlantedAsTheLogIsNotWaitedOn) {
  leave_out_feedback();
  const std::string log = folder + "install.log";
  ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
  // A wizard that waits on the FIFO is let go by its other end after the
  // deadline, and fails the test.
  HANDLE ended = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  bool released = false;
  std::thread deadline([&] {
    if (WaitForSingleObject(ended, 30000) == WAIT_OBJECT_0) return;
    released = true;
    if (FILE* both_ends = std::fopen(log.c_str(), "r+")) std::fclose(both_ends);
  });
  const int result = run({[&](HWND s) { click_on_page(s, IDC_REMOVE_CONFIG); },
                          [&](HWND s) { click_button(s, IDD_PROPSHEET_NEXT); }});
  SetEvent(ended);
  deadline.join();
  CloseHandle(ended);
  EXPECT_FALSE(released) << "the wizard waited on the FIFO";
  EXPECT_EQ(result, IDOK);
  struct stat st{};
  ASSERT_EQ(::lstat(log.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "nothing was put in its place";
  const std::string traced = HbDebugOutput();
  EXPECT_NE(traced.find("[-] remover: can't write the installer's log in " + folder),
            std::string::npos)
      << traced;
  const std::string record = unwise_record();
  EXPECT_NE(record.find("UNWISE.EXE\" install.log\n"), std::string::npos) << record;
}

TEST_F(Remover, OfTwoSpellingsTheLinesLandInTheLogHandedOver) {
  leave_out_feedback();
  const struct {
    bool lower;
    std::string handed;
  } cases[] = {{false, "INSTALL.LOG"}, {true, "install.log"}};
  ASSERT_TRUE(hbtest::write_file(folder + "INSTALL.LOG", "Upper\r\n"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.handed);
    fs::remove(hbtest::root_dir() + "/UNWISE.log");
    if (c.lower) {
      ASSERT_TRUE(hbtest::write_file(folder + "install.log", "Lower\r\n"));
    }
    run({[&](HWND s) { click_on_page(s, IDC_REMOVE_CONFIG); },
         [&](HWND s) { click_button(s, IDD_PROPSHEET_NEXT); }});
    const std::string record = unwise_record();
    EXPECT_NE(record.find("UNWISE.EXE\" " + c.handed + "\n"), std::string::npos) << record;
    EXPECT_NE(record.find("File Tree: " + config + "/ui\n"), std::string::npos) << record;
    EXPECT_NE(hbtest::read_file(folder + c.handed).find("File Tree: "), std::string::npos);
  }
  EXPECT_EQ(hbtest::read_file(folder + "INSTALL.LOG"),
            "Upper\r\nFile Tree: " + config + "/ui\r\nFile Tree: " + config + "/update\r\n")
      << "written by the first run only";
}

TEST_F(Remover, CancelAsksAndOnlyYesEndsTheWizardStartingNothing) {
  ASSERT_TRUE(hbtest::write_file(folder + "install.log", "Files\r\n"));
  answers = {IDNO, IDYES};
  bool open_after_no = false;
  const int result = run({[&](HWND s) { click_button(s, IDCANCEL); },
                          [&](HWND s) {
                            open_after_no = IsWindow(s) && IsWindowVisible(s);
                            click_button(s, IDCANCEL);
                          }});
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_TRUE(open_after_no);
  const std::string box =
      "Uninstall: Are you sure you want to cancel the uninstall? " + std::to_string(MB_YESNO);
  EXPECT_EQ(boxes, (std::vector<std::string>{box, box}));
  expect_nothing_started();
}

// Icon 128 at both sizes; Help hidden and the row moved into its place.
TEST_F(Remover, TheSheetsIconsAndButtonRow) {
  leave_out_feedback();
  HICON small_icon = nullptr, big_icon = nullptr;
  RECT help{}, cancel{};
  bool help_shown = true;
  run({[&](HWND s) {
    small_icon = reinterpret_cast<HICON>(SendMessageA(s, WM_GETICON, ICON_SMALL, 0));
    big_icon = reinterpret_cast<HICON>(SendMessageA(s, WM_GETICON, ICON_BIG, 0));
    HWND h = GetDlgItem(s, IDHELP);
    help_shown = h && IsWindowVisible(h);
    if (h) GetWindowRect(h, &help);
    GetWindowRect(GetDlgItem(s, IDCANCEL), &cancel);
    click_button(s, IDD_PROPSHEET_NEXT);
  }});
  EXPECT_NE(small_icon, nullptr);
  EXPECT_NE(big_icon, nullptr);
  EXPECT_FALSE(help_shown);
  EXPECT_EQ(cancel.right, help.right);
  unwise_record();
}

// On a bare display nobody places the wizard: it opens with its whole
// frame, title bar included, on the screen's work area.
TEST_F(Remover, TheWizardOpensWithItsWholeFrameOnTheWorkArea) {
  ASSERT_TRUE(hbtest::write_file(folder + "install.log", "Files\r\n"));
  answers = {IDYES};
  RECT frame{}, work{};
  run({[&](HWND s) {
    GetWindowRect(s, &frame);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    click_button(s, IDCANCEL);
  }});
  EXPECT_GE(frame.left, work.left);
  EXPECT_GE(frame.top, work.top);
  EXPECT_LE(frame.right, work.right);
  EXPECT_LE(frame.bottom, work.bottom);
  EXPECT_GT(frame.right - frame.left, 0);
  expect_nothing_started();
}

// The program itself, copied into an installation of its own: the language
// of the registry lower-cased, the script and macros beside it, one page,
// the wizard's default answer, and the hand-over.
TEST_F(Remover, TheProgramRunsItsWizardInItsLanguageAndHandsOver) {
  leave_out_feedback();
  const std::string language = "EN";
  set_value("Software\\Quellor\\Harbelt Firewall\\Language", nullptr, REG_SZ, language.c_str(), 3);
  for (const char* name : {"remover", "remover.en"})
    fs::copy_file(fs::path(hbtest::out_dir()) / name, folder + name);
  std::string macros;
  for (char c :
       std::string("<macros>\r\nPRODUCT=\"Test Firewall\"\r\n</macros>\r\n<en>\r\nPRODUCT=\"Test "
                   "Firewall\"\r\n</en>\r\n"))
    macros += std::string(1, c) + '\0';
  ASSERT_TRUE(hbtest::write_file(folder + "rc_macro.lst", macros));
  std::vector<std::string> environment = hbtest::this_environment();
  environment.push_back("HB_HEADLESS_DIALOGS=default");
  environment.push_back("HB_PRESENT=none");
  auto run = hbtest::run_program({folder + "remover"}, environment);
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find("[dialog] qq: You are about to uninstall Test Firewall."),
            std::string::npos)
      << run.output;
  const std::string record = unwise_record();
  EXPECT_NE(record.find(folder_line()), std::string::npos) << record;
  EXPECT_NE(record.find("UNWISE.EXE\" INSTALL.LOG\n"), std::string::npos) << record;
}

}  // namespace
