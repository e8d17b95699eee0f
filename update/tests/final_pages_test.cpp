// The pages that close a run: the final page's outcome texts, the restart
// page's request to restart the machine (and refused ones), and the
// restore page playing back an earlier backup (or, on "No", leaving it and
// the files alone).
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <hb_test.h>

#include "hb_pictures.h"
#include "update/files/config_backup.h"
#include "update/settings/run_state.h"
#include "update/wizard/error_page.h"
#include "update/wizard/final_pages.h"
#include "update/wizard/wizard_ids.h"
#include "wizard_page_fixture.h"

namespace {

using pagetest::step;

// Runs the closing pages in a wizard sheet and checks what they show and what they leave behind. A
// test sets the shared settings and run state, hands run() its pages with a callback for each page
// it expects to see, and the callbacks read controls and click buttons through the window handles.
// Afterwards the test looks at the error list, the files, the backup counter and the restart
// requests recorded by HbExitWindowsRequest. FinalPages prepares an empty download folder, and
// RestorePage adds a real backup with a fixed time. Because the error list is shared, table tests
// clear it before each row.
std::string text_of(HWND window) {
  // GetWindowsText cuts what doesn't fit, so a text of more than 511 characters would not compare
  // equal to its expected value.
  char text[512] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// The whole text has to match, critical or not. So "Instalation successfully complete" is not
// found when the list holds just the longer "Instalation successfully complete, Restart Windows
// required", which lets a test tell the two pages apart.
bool logged(const std::string& text) {
  for (const error_entry& e : error_entries())
    if (e.text == text) return true;
  return false;
}

// SendMessage returns after the button has handled the click, so the statement after a click
// already sees its effect.
void click(HWND button) { SendMessageA(button, BM_CLICK, 0, 0); }

class FinalPages : public pagetest::WizardPage {
 protected:
  void SetUp() override {
    // The base goes first, so that its own setup can't overwrite the values set below.
    WizardPage::SetUp();
    current_run() = run_state{};
    dir = hbtest::make_temp_dir("final") + "/";
    settings().download_dir = dir + "download/";
    // CreateDirectoryA makes one level only; the parent already exists as the temporary folder
    // made above.
    CreateDirectoryA(settings().download_dir.c_str(), nullptr);
    // From counter 0 the first backup written is number 1, which is the file RestorePage then
    // reads and stamps.
    settings().counter = 0;
    settings().backup_max_count = 5;
  }
  void TearDown() override {
    current_run() = run_state{};
    WizardPage::TearDown();
  }
  std::string backup(int n) const { return settings().download_dir + "backup" + std::to_string(n) + ".bin"; }

  std::string dir;
};

TEST_F(FinalPages, TheFinalPageShowsTheFirstOutcomeThatApplies) {
  const std::string copied = "The program has been successfully updated!\n\nYou now have the latest version of "
                             "<PRODUCT>. \nRemember to check for Updates later!";
  // The first row combines copied files with mode 6. Mode 6 alone gives the restore text, as a
  // later row shows, so this row proves that copied files take precedence over the mode.
  const struct {
    const char* what;
    bool files_copied;
    int mode;
    const char* title;
    std::string text;
    bool picture;
  } rows[] = {
      {"files copied, whatever the mode", true, 6, "Update Successful", copied, false},
      {"mode 3", false, 3, "Operation Complete",
       "Update successfully finished.\nUpdated version of update.qus is stored in the folder where qupdate.dll "
       "is located.",
       true},
      {"a download that copied nothing", false, 1, "Operation Complete",
       "Update successfully downloaded components.", true},
      {"a restore", false, 6, "Operation Complete", "Configuration successfully restored.", true},
      {"nothing to report", false, 0, "Your version is up-to-date.",
       "The latest versions of the <COMPANY> programs are installed on this computer. Click Finish to close the "
       "wizard.",
       true},
  };
  for (const auto& r : rows) {
    // Each row expects the same log text; without clearing, the entry of the first row would
    // satisfy the check in the later ones.
    clear_errors();
    current_run().files_copied = r.files_copied;
    current_run().mode = r.mode;
    run({new CPageFinal}, 0, {[&](HWND sheet, HWND page) {
          EXPECT_EQ(text_of(GetDlgItem(page, IDC_PAGE_TITLE)), r.title) << r.what;
          EXPECT_EQ(text_of(GetDlgItem(page, 1009)), r.text) << r.what;
          EXPECT_EQ(IsWindowVisible(GetDlgItem(page, 1010)) != FALSE, r.picture) << r.what;
          EXPECT_TRUE(IsWindowEnabled(GetDlgItem(sheet, IDD_PROPSHEET_FINISH))) << r.what;
          EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet, IDD_PROPSHEET_BACK))) << r.what;
          EXPECT_TRUE(logged("Instalation successfully complete")) << r.what;
        }});
  }
}

// The pages never enter a sheet here, so the test owns them. A null result from make_wizard_page
// fails too, as dynamic_cast of a null pointer gives null.
TEST_F(FinalPages, ThePageSetsMakeTheClosingPagesOfTheirIds) {
  std::unique_ptr<CPageBase> final_page(make_wizard_page(IDD_PAGE_FINAL));
  std::unique_ptr<CPageBase> restart_page(make_wizard_page(IDD_PAGE_RESTART));
  std::unique_ptr<CPageBase> restore_page(make_wizard_page(IDD_PAGE_RESTORE));
  EXPECT_NE(dynamic_cast<CPageFinal*>(final_page.get()), nullptr);
  EXPECT_NE(dynamic_cast<CPageFinalRestart*>(restart_page.get()), nullptr);
  EXPECT_NE(dynamic_cast<CRestorePage*>(restore_page.get()), nullptr);
}

TEST_F(FinalPages, FinalPagePicture) {
  // Selects the "Update Successful" outcome for the picture, the same case as the first row of the
  // table above.
  current_run().files_copied = true;
  run({new CPageFinal}, 0,
      {[&](HWND sheet, HWND) { EXPECT_TRUE(hbtest::matches_reference(sheet, "final_page")); }});
}

TEST_F(FinalPages, FinishOnTheRestartPageAsksForTheRestartOnlyWhenYesIsChecked) {
  // Mode 6 changes the text alone: the row after a restore expects the same title, the same
  // checked button and the same restart request as the plain "yes" row.
  const struct {
    const char* what;
    int mode;
    bool later;
    const char* text;
  } rows[] = {
      {"yes", 0, false, "Your computer must be restarted for the updates to take effect."},
      {"no, later", 0, true, "Your computer must be restarted for the updates to take effect."},
      {"yes after a restore", 6, false,
       "Configuration successfully restored\nBefore you can use updated programms, you must restart Windows or "
       "your computer."},
  };
  for (const auto& r : rows) {
    clear_errors();
    current_run().mode = r.mode;
    // Called with null pointers, it serves to read how many requests have been recorded. The count
    // runs on across rows and tests, so only the difference from this value means something.
    const int before = HbExitWindowsRequest(0, nullptr, nullptr);
    run({new CPageFinalRestart}, 0, {[&](HWND sheet, HWND page) {
          EXPECT_EQ(text_of(GetDlgItem(page, IDC_PAGE_TITLE)), "Update Successful") << r.what;
          EXPECT_EQ(text_of(GetDlgItem(page, 1009)), r.text) << r.what;
          EXPECT_EQ(IsDlgButtonChecked(page, 1001), BST_CHECKED) << r.what;
          EXPECT_EQ(IsDlgButtonChecked(page, 1002), BST_UNCHECKED) << r.what;
          EXPECT_TRUE(logged("Instalation successfully complete, Restart Windows required")) << r.what;
          // Button 1001 starts checked, so the "yes" rows just click Finish; only the "later" row
          // moves the choice to 1002.
          if (r.later) click(GetDlgItem(page, 1002));
          click(GetDlgItem(sheet, IDD_PROPSHEET_FINISH));
        }});
    const int after = HbExitWindowsRequest(0, nullptr, nullptr);
    if (r.later) {
      EXPECT_EQ(after, before) << r.what;
      continue;
    }
    // An assertion rather than an expectation, because the lookup below needs a request to exist.
    ASSERT_EQ(after, before + 1) << r.what;
    UINT flags = 0;
    DWORD reason = 0;
    // Requests are indexed from 0, so the latest is at count minus one: if the count went from 2
    // to 3, the new request is number 2.
    HbExitWindowsRequest(after - 1, &flags, &reason);
    // Compared for equality, so an additional flag, such as one forcing programs to close, would
    // fail the test.
    EXPECT_EQ(flags, UINT(EWX_REBOOT)) << r.what;
    EXPECT_EQ(reason, 0xFFFFFFFFu) << r.what;
    EXPECT_FALSE(has_critical_error()) << r.what;
  }
}

TEST_F(FinalPages, ARestartTheMachineRefusesIsACriticalErrorAndTheWizardStillCloses) {
  // A folder where the machine records restart requests makes it refuse.
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, sizeof windows);
  const std::string requests = std::string(windows) + "/restart-requests.txt";
  // A file left by earlier recorded requests would keep the folder of the same name from being
  // created.
  DeleteFileA(requests.c_str());
  ASSERT_TRUE(CreateDirectoryA(requests.c_str(), nullptr));
  auto* page = new CPageFinalRestart;
  // OnWizardFinish is called directly to see its return value; the page pointer is used only while
  // the sheet is running.
  run({page}, 0, {[&](HWND, HWND) { EXPECT_TRUE(page->OnWizardFinish()) << "the wizard closes all the same"; }});
  // Removed again so that restart requests of later tests can be recorded.
  RemoveDirectoryA(requests.c_str());
  EXPECT_TRUE(logged("!ExitWindowsEx"));
  // The token and the privilege were obtained before the refused call, so neither of those steps
  // may have reported an error.
  EXPECT_FALSE(logged("!OpenProcessToken"));
  EXPECT_FALSE(logged("!AdjustTokenPrivileges"));
}

TEST_F(FinalPages, AProcessTokenOrPrivilegeRefusedIsACriticalErrorAndTheWizardStillCloses) {
  const struct {
    const char* error;
    bool token_refused;
  } rows[] = {{"!OpenProcessToken", true}, {"!AdjustTokenPrivileges", false}};
  for (const auto& r : rows) {
    clear_errors();
    // The user may only query the process's token, or does not hold the
    // right to shut the machine down.
    struct user_rights {
      // Takes away one right for the current row; the destructor gives both back at the end of the
      // loop pass, whichever was taken, so the next row and later tests start with full rights.
      explicit user_rights(bool token_refused) {
        if (token_refused)
          HbSetOwnTokenAccess(TOKEN_QUERY);
        else
          HbSetPrivilegeHeld("SeShutdownPrivilege", FALSE);
      }
      ~user_rights() {
        HbSetOwnTokenAccess(TOKEN_ALL_ACCESS);
        HbSetPrivilegeHeld("SeShutdownPrivilege", TRUE);
      }
    } refused(r.token_refused);
    run({new CPageFinalRestart}, 0, {[&](HWND sheet, HWND) {
          click(GetDlgItem(sheet, IDD_PROPSHEET_FINISH));
          // Checked inside the callback, right after the click returns, so the sheet has to be
          // hidden by the click itself.
          EXPECT_FALSE(IsWindowVisible(sheet)) << r.error << ": the wizard closes all the same";
        }});
    EXPECT_TRUE(logged(r.error)) << r.error;
    // Just one step may report. A refused token must not lead to a privilege error as well, and a
    // refused privilege means that the token was opened.
    for (const char* other : {"!OpenProcessToken", "!AdjustTokenPrivileges"}) {
      if (std::string(other) != r.error) {
        EXPECT_FALSE(logged(other)) << r.error << ", " << other;
      }
    }
  }
}

// A backup of the files taken by an earlier run, stamped with the given
// time; the files then changed by the update.
class RestorePage : public FinalPages {
 protected:
  void SetUp() override {
    FinalPages::SetUp();
    a = dir + "a.cfg";
    added = dir + "added.cfg";
    ASSERT_TRUE(hbtest::write_file(a, "saved"));
    ASSERT_TRUE(backup_open());
    EXPECT_TRUE(backup_add(a.c_str()));
    // This file doesn't exist yet, unlike a.cfg. The backup has to remember its absence, so that a
    // restore deletes the file instead of writing it.
    EXPECT_TRUE(backup_add(added.c_str()));
    EXPECT_TRUE(backup_close());
    std::string bytes = hbtest::read_file(backup(1));
    // The time takes the first four bytes, so a usable backup must be longer than that.
    ASSERT_GT(bytes.size(), 4u);
    // The number is stored lowest byte first: d2 02 96 49 is 0x499602D2. Counted in seconds from
    // 1970 it is 13 February 2009, 23:31:30 UTC, which the restore page shows as "13.02.09 23:31".
    bytes.replace(0, 4, std::string("\xd2\x02\x96\x49", 4));  // 1234567890
    ASSERT_TRUE(hbtest::write_file(backup(1), bytes));
    saved_bytes = bytes;
    ASSERT_TRUE(hbtest::write_file(a, "updated"));
    ASSERT_TRUE(hbtest::write_file(added, "new"));
    current_run().mode = 6;
    // The page shows local time; the zone is fixed so that its text is.
    const char* zone = getenv("TZ");
    // Copied into a string because setenv may invalidate the pointer from getenv. had_zone keeps
    // an unset variable apart from an empty one, so that TearDown can bring back either state.
    old_zone = zone ? zone : "";
    had_zone = zone != nullptr;
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the changed variable; TearDown does the same after putting the
    // old value back.
    tzset();
  }
  void TearDown() override {
    if (had_zone)
      setenv("TZ", old_zone.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
    FinalPages::TearDown();
  }
  // The restore page comes first and the three possible ends follow; the result of the restore
  // decides which of them is shown. Each call creates new pages, since every sheet needs its own.
  std::vector<CPageBase*> restore_set() {
    return {new CRestorePage, new CPageFinal, new CPageFinalRestart, new CErrorPage};
  }
  // The page after the restore page has the sheet's buttons again: Back
  // shown (enabled as that page says), Next and Cancel with their own texts.
  static void expect_own_buttons(HWND sheet) {
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(sheet, IDD_PROPSHEET_BACK)));
    EXPECT_EQ(text_of(GetDlgItem(sheet, IDD_PROPSHEET_NEXT)), "&Next >");
    EXPECT_EQ(text_of(GetDlgItem(sheet, IDCANCEL)), "Cancel");
  }
  std::string a, added, saved_bytes;
  std::string old_zone;
  bool had_zone = false;
};

TEST_F(RestorePage, YesRestoresTheBackupItShowsTheTimeOf) {
  // The counter names the backup to restore, here backup1.bin from SetUp.
  settings().counter = 1;
  run(restore_set(), 0,
      {[&](HWND sheet, HWND page) {
         EXPECT_EQ(text_of(GetDlgItem(page, 1019)), "Restore configuration from backup?");
         EXPECT_EQ(text_of(GetDlgItem(page, 1020)), "Configuration saved.13.02.09 23:31") << "the backup's time";
         EXPECT_FALSE(IsWindowVisible(GetDlgItem(sheet, IDD_PROPSHEET_BACK)));
         EXPECT_EQ(text_of(GetDlgItem(sheet, IDD_PROPSHEET_NEXT)), "Yes");
         EXPECT_EQ(text_of(GetDlgItem(sheet, IDCANCEL)), "No");
         // While the restore page is shown, the Next button carries the text "Yes", so this click
         // starts the restore.
         click(GetDlgItem(sheet, IDD_PROPSHEET_NEXT));
       },
       [&](HWND sheet, HWND page) {
         EXPECT_EQ(text_of(GetDlgItem(page, IDC_PAGE_TITLE)), "Operation Complete");
         EXPECT_EQ(text_of(GetDlgItem(page, 1009)), "Configuration successfully restored.");
         expect_own_buttons(sheet);
       }});
  EXPECT_EQ(hbtest::read_file(a), "saved");
  EXPECT_FALSE(GetFileAttributesA(added.c_str()) != INVALID_FILE_ATTRIBUTES) << "it did not exist";
  EXPECT_EQ(hbtest::read_file(backup(1)), saved_bytes) << "the backup is only read";
  // Restoring backup 1 takes the counter from 1 to 0, although the file itself stays.
  EXPECT_EQ(settings().counter, 0);
  EXPECT_FALSE(has_critical_error());
}

TEST_F(RestorePage, NoLeavesTheFilesTheBackupAndTheCounter) {
  settings().counter = 1;
  // Cancel is the "No" button on this page. The single callback also means that no closing page is
  // expected after it.
  run(restore_set(), 0, {[&](HWND sheet, HWND) { click(GetDlgItem(sheet, IDCANCEL)); }});
  EXPECT_EQ(hbtest::read_file(a), "updated");
  EXPECT_EQ(hbtest::read_file(added), "new");
  EXPECT_EQ(hbtest::read_file(backup(1)), saved_bytes);
  EXPECT_EQ(settings().counter, 1);
  EXPECT_TRUE(backup_close()) << "nothing left open";
  // Read a second time because the close just above must not move the counter either.
  EXPECT_EQ(settings().counter, 1);
}

TEST_F(RestorePage, NoBackupToRestoreEndsOnTheErrorPage) {
  // Only backup1.bin exists, so counter 4 points to a missing backup4.bin, whose path appears in
  // the error checked below.
  settings().counter = 4;
  run(restore_set(), 0,
      {[&](HWND sheet, HWND) { click(GetDlgItem(sheet, IDD_PROPSHEET_NEXT)); },
       [&](HWND sheet, HWND page) {
         EXPECT_NE(GetDlgItem(page, 1012), nullptr) << "the error page";
         expect_own_buttons(sheet);
       }});
  EXPECT_TRUE(logged("!Can't open " + backup(4)));
  EXPECT_EQ(hbtest::read_file(a), "updated");
}

TEST_F(RestorePage, AFileInUseEndsOnTheRestartPageAndComesBackAtTheRestart) {
  settings().counter = 1;
  // Sharing for reading only keeps others from writing, replacing or deleting the file while this
  // handle is open, so the restore can't put it back at once.
  HANDLE held = CreateFileA(a.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const int before = HbExitWindowsRequest(0, nullptr, nullptr);
  run(restore_set(), 0,
      {[&](HWND sheet, HWND) { click(GetDlgItem(sheet, IDD_PROPSHEET_NEXT)); },
       [&](HWND sheet, HWND page) {
         EXPECT_EQ(text_of(GetDlgItem(page, 1009)),
                   "Configuration successfully restored\nBefore you can use updated programms, you must restart "
                   "Windows or your computer.");
         expect_own_buttons(sheet);
         click(GetDlgItem(sheet, IDD_PROPSHEET_FINISH));
       }});
  // Closed before the simulated restart, because the pending replacement needs the file to be
  // free.
  CloseHandle(held);
  EXPECT_TRUE(current_run().restart_needed);
  // Finish was clicked with the restart choice as it starts, "yes", so exactly one request was
  // added.
  EXPECT_EQ(HbExitWindowsRequest(0, nullptr, nullptr), before + 1);
  EXPECT_EQ(hbtest::read_file(a), "updated") << "until the restart";
  // Carries out the replacement left pending by the restore, which is why the content changes here
  // and not earlier.
  HbRestartMachine();
  EXPECT_EQ(hbtest::read_file(a), "saved");
}

// Unseen, nobody answers: the restore page takes "Yes", the restart page
// Finish with the restart checked as it starts, the final and error pages
// Finish, and the sheet ends by itself (a bound fails a sheet that waits).
TEST_F(RestorePage, AnUnseenRestoreTakesEachPagesDefaultAndEndsByItself) {
  // For the file in use, restored is "updated", because that column is the content before a
  // restart; the saved content is checked separately after it.
  const struct {
    const char* what;
    int counter;
    bool in_use;
    const char* last_page;
    const char* restored;
    int restarts;
  } rows[] = {
      {"restored", 1, false, "Instalation successfully complete", "saved", 0},
      {"a file in use", 1, true, "Instalation successfully complete, Restart Windows required", "updated", 1},
      {"no backup", 4, false, "Critical error(s) happened during installation", "updated", 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    clear_errors();
    history_clear();
    // An earlier row has put "saved" back, and without this a restore that did nothing would pass.
    ASSERT_TRUE(hbtest::write_file(a, "updated"));
    // Drops what the previous row left, above all restart_needed from the row with the file in
    // use.
    current_run() = run_state{};
    current_run().mode = 6;
    current_run().invisible = true;
    settings().counter = r.counter;
    HANDLE held = r.in_use ? CreateFileA(a.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)
                           : INVALID_HANDLE_VALUE;
    const int before = HbExitWindowsRequest(0, nullptr, nullptr);
    CWizard sheet;
    for (CPageBase* page : restore_set()) sheet.add_page(page);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    bool seen = false;
    // The guard must exist before DoModal, which blocks until the sheet ends. Its callback watches
    // the sheet meanwhile and ends it after a minute, so a sheet that waits fails the test instead
    // of hanging it.
    hbtest::modal_script guard([&](HWND dialog, int) {
      // Once true it stays true, so a sheet that appears briefly and hides again is still noticed.
      seen = seen || IsWindowVisible(dialog);
      if (std::chrono::steady_clock::now() < deadline) return true;
      ADD_FAILURE() << "the sheet waits for somebody";
      EndDialog(dialog, IDCANCEL);
      return false;
    });
    // A sheet ended by the guard returns IDCANCEL, so a timeout fails here as well.
    EXPECT_EQ(sheet.DoModal(), IDOK);
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    EXPECT_FALSE(seen);
    EXPECT_TRUE(logged(r.last_page));
    // Compared with the count taken before this row: one more for the file in use, none for the
    // others.
    EXPECT_EQ(HbExitWindowsRequest(0, nullptr, nullptr), before + r.restarts);
    EXPECT_EQ(hbtest::read_file(a), r.restored);
    if (r.in_use) {
      HbRestartMachine();
      EXPECT_EQ(hbtest::read_file(a), "saved") << "in place after the restart";
    }
  }
}

TEST_F(FinalPages, RestartPagePicture) {
  run({new CPageFinalRestart}, 0,
      {[&](HWND sheet, HWND) { EXPECT_TRUE(hbtest::matches_reference(sheet, "restart_page")); }});
}

TEST_F(RestorePage, RestorePagePicture) {
  // The page shows the backup's time, so the picture can only match thanks to the stamped time and
  // the UTC zone set in SetUp.
  settings().counter = 1;
  run(restore_set(), 0,
      {[&](HWND sheet, HWND) { EXPECT_TRUE(hbtest::matches_reference(sheet, "restore_page")); }});
}

}  // namespace
