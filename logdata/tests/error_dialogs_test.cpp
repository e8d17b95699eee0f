// The error and repair dialogs opened and driven as the user does: their
// buttons, the help links they open and the hb_data.ini keys they write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>
#include <hb_testing.h>

#include "dialogs/error_dialogs.h"
#include "engine_fixture.h"
#include "engine_resources.h"
#include "hb_pictures.h"
#include "hb_test.h"
#include "module/engine_testing.h"
#include "module/help_link.h"
#include "resource_ids.h"

namespace {

using enginetest::click;
using enginetest::dialog_driver;

// Runs each dialog object through run_modal while a dialog_driver checks its controls and clicks
// its buttons, then compares the returned button, the opened links and the settings file. The link
// opener is a plain function with no context, so the addresses it receives go into this shared
// list, which SetUp empties before each test. A callback that returns true is called again with
// the next step, and the one that ends the dialog returns false. Progress dialogs that have an
// owner do their work and end by themselves, so those tests need no driver.
std::vector<std::string> opened_links;
bool record_link(const char* address) {
  opened_links.push_back(address);
  return true;
}

std::string item_text(HWND dialog, int id) {
  char text[512] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}
// A control the dialog doesn't have gives a null handle and so reads as disabled.
bool enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
// IsWindowVisible also looks at the parents, so this is true only while the dialog itself is
// shown.
bool visible(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE; }

class ErrorDialogs : public enginetest::Engine {
 protected:
  void SetUp() override {
    Engine::SetUp();
    enginetest::use_engine_resources();
    opened_links.clear();
    set_link_opener(record_link);
  }
  void TearDown() override {
    // The opener is taken out before the base fixture resets the module, so no later test records
    // into this list.
    set_link_opener(nullptr);
    Engine::TearDown();
  }
  // The index counts from 0 since the latest dialog_driver was made, as its constructor clears the
  // records. A missing record fails the test without stopping it.
  HB_MSGBOX_RECORD box(int index) {
    HB_MSGBOX_RECORD record = {};
    EXPECT_TRUE(HbMessageBoxGet(index, &record));
    return record;
  }
};

TEST_F(ErrorDialogs, OdbcErrorWithoutTextOrHideOffer) {
  odbc_error_dlg dialog;
  // Hides the "do not show" box. The error text is left unset too, which is why the button for the
  // details is disabled.
  dialog.offer_hide = 0;
  dialog_driver driver([&](HWND d, int step) {
    EXPECT_FALSE(enabled(d, IDC_ODBC_ERROR));
    EXPECT_FALSE(visible(d, IDC_DO_NOT_SHOW));
    click(d, IDCANCEL);
    return false;
  });
  EXPECT_EQ(dialog.run_modal(nullptr), IDCANCEL);
  EXPECT_EQ(ini("Connection", "ShowError"), "<none>");
}

TEST_F(ErrorDialogs, OdbcErrorShowsTheErrorsOpensTheDriversPageAndHidesLaterMessages) {
  // Seeds the key in its numeric form, so that the saved answer has to be "0"; with no key in the
  // file the connect error dialog writes "no".
  set_ini("Connection", "ShowError", "1");
  odbc_error_dlg dialog;
  dialog.error_text = "[Microsoft][ODBC Driver Manager] Data source name not found";
  dialog_driver driver([&](HWND d, int step) {
    switch (step) {
      case 0:
        EXPECT_TRUE(enabled(d, IDC_ODBC_ERROR));
        EXPECT_TRUE(visible(d, IDC_DO_NOT_SHOW));
        EXPECT_TRUE(hbtest::matches_reference(d, "odbc_error_dialog"));
        // This click opens a message box, which the driver answers with OK without calling the
        // function, so step 1 is back at the dialog.
        click(d, IDC_ODBC_ERROR);
        return true;
      case 1: click(d, IDC_LOAD_ODBC); return true;
      case 2: click(d, IDC_DO_NOT_SHOW); return true;
      default: click(d, IDCANCEL); return false;
    }
  });
  EXPECT_EQ(dialog.run_modal(nullptr), IDCANCEL);
  ASSERT_EQ(HbMessageBoxCount(), 1);
  HB_MSGBOX_RECORD record = box(0);
  EXPECT_STREQ(record.text, dialog.error_text.c_str());
  EXPECT_STREQ(record.caption, "ODBC Error");
  // The type also holds button flags; the mask leaves just the icon.
  EXPECT_EQ(record.type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
  ASSERT_EQ(opened_links.size(), 1u);
  EXPECT_EQ(opened_links[0], odbc_install_link_address);
  // The ticked box is saved even though the dialog was left with Cancel.
  EXPECT_EQ(ini("Connection", "ShowError"), "0");  // the form found
}

TEST_F(ErrorDialogs, CorruptDatabaseAsksToCreateANewOne) {
  corrupt_db_dlg dialog;
  dialog_driver driver([&](HWND d, int step) {
    if (step == 0) {
      EXPECT_FALSE(enabled(d, IDC_ODBC_ERROR));
      EXPECT_TRUE(hbtest::matches_reference(d, "corrupt_db_dialog"));
      // Opening the help page leaves the dialog open, so a second step is needed to end it.
      click(d, IDC_WEB_FAQ);
      return true;
    }
    click(d, IDOK);
    return false;
  });
  EXPECT_EQ(dialog.run_modal(nullptr), IDOK);
  ASSERT_EQ(opened_links.size(), 1u);
  EXPECT_EQ(opened_links[0], corrupt_database_link_address);
}

TEST_F(ErrorDialogs, ConnectErrorWithALinkKeyButNoAddressOffersNoFaq) {
  connect_error_dlg dialog;
  // A key alone doesn't enable the help button, as no address goes with it. The message is left
  // unset as well, and the dialog then shows "Error".
  dialog.link_key = "NoSpace";
  dialog_driver driver([&](HWND d, int step) {
    EXPECT_FALSE(enabled(d, IDC_WEB_FAQ));
    EXPECT_EQ(item_text(d, IDC_CONNECT_MESSAGE), "Error");
    click(d, IDOK);
    return false;
  });
  EXPECT_EQ(dialog.run_modal(nullptr), IDOK);
  EXPECT_EQ(ini("Connection", "ShowError"), "<none>");
}

TEST_F(ErrorDialogs, ConnectErrorShowsItsMessageAndCloseHidesLaterMessages) {
  connect_error_dlg dialog;
  dialog.message = "There is not enough free space on the disk that holds the log database.";
  dialog.error_text = "Disk full";
  dialog.link_key = "NoDiskSpace";
  dialog.link_address = "https://www.harbelt.com/support/disk-space";
  dialog_driver driver([&](HWND d, int step) {
    switch (step) {
      case 0:
        EXPECT_EQ(item_text(d, IDC_CONNECT_MESSAGE), dialog.message.c_str());
        EXPECT_TRUE(enabled(d, IDC_WEB_FAQ));
        EXPECT_TRUE(enabled(d, IDC_ODBC_ERROR));
        EXPECT_TRUE(hbtest::matches_reference(d, "connect_error_dialog"));
        click(d, IDC_WEB_FAQ);
        return true;
      // The tick by itself doesn't end the dialog; the following step's OK does.
      case 1: click(d, IDC_DO_NOT_SHOW); return true;
      default: click(d, IDOK); return false;
    }
  });
  EXPECT_EQ(dialog.run_modal(nullptr), IDOK);
  ASSERT_EQ(opened_links.size(), 1u);
  EXPECT_EQ(opened_links[0], "https://www.harbelt.com/support/disk-space");
  // The key wasn't in the file before, so the word form is written.
  EXPECT_EQ(ini("Connection", "ShowError"), "no");
}

TEST_F(ErrorDialogs, RepairChoosesANewDatabaseForTheNextStart) {
  // The size is shown in whole kilobytes, rounded down: 5000 / 1024 is 4.88 and shows as "4".
  hbtest::write_file(db_path(), std::string(5000, 'x'));
  // The box shows as checked although the stored value is "0". The value also sets the form, so OK
  // saves "1" and not "yes".
  set_ini("Repair", "RepairOnStartup", "0");
  repair_dlg dialog;
  dialog.database_path = db_path().c_str();
  dialog_driver driver([&](HWND d, int step) {
    if (step == 0) {
      EXPECT_EQ(IsDlgButtonChecked(d, IDC_REPAIR_ON_STARTUP), static_cast<UINT>(BST_CHECKED));
      EXPECT_EQ(item_text(d, IDC_FILE_NAME), "hb_data.mdb");
      EXPECT_EQ(item_text(d, IDC_FILE_SIZE), "4");
      EXPECT_EQ(item_text(d, IDC_HAS_ERRORS), "no");
      EXPECT_TRUE(hbtest::matches_reference(d, "repair_dialog"));
      click(d, IDC_CREATE_ON_STARTUP);
      return true;
    }
    click(d, IDOK);
    return false;
  });
  EXPECT_EQ(dialog.run_modal(nullptr), IDOK);
  // Choosing creation over repair is stored as Type "2", while a plain OK in the command test
  // stores "1".
  EXPECT_EQ(ini("Repair", "Type"), "2");
  EXPECT_EQ(ini("Repair", "RepairOnStartup"), "1");
}

TEST_F(ErrorDialogs, RepairCancelledWritesNothingAndAMissingFileHasNoSize) {
  // With "ErrorDetect" in the file and without it: the file stays as it was.
  for (const char* detected : {"yes", static_cast<const char*>(nullptr)}) {
    // In the second round the value is null, which removes the key left by the first.
    set_ini("Repair", "ErrorDetect", detected);
    // Comparing the whole file catches any key written on Cancel, including one merely added with
    // its default.
    const std::string before = hbtest::read_file(ini_path());
    repair_dlg dialog;
    dialog.database_path = (folder + "missing.mdb").c_str();
    dialog_driver driver([&](HWND d, int) {
      EXPECT_EQ(item_text(d, IDC_FILE_SIZE), "0");
      EXPECT_EQ(item_text(d, IDC_HAS_ERRORS), detected ? "yes" : "no");
      click(d, IDCANCEL);
      return false;
    });
    EXPECT_EQ(dialog.run_modal(nullptr), IDCANCEL);
    EXPECT_EQ(hbtest::read_file(ini_path()), before) << (detected ? detected : "missing");
  }
}

TEST_F(ErrorDialogs, ProgressWithAnUnknownOperationOnlyClearsTheFlags) {
  set_ini("Repair", "ErrorDetect", "true");
  set_ini("Repair", "RepairOnStartup", "true");
  repair_progress_dlg dialog;
  dialog.owner = db.get();
  // 7 matches no operation the dialog knows, yet it still ends with OK and clears both flags,
  // keeping their form: "true" becomes "false".
  dialog.operation = 7;
  EXPECT_EQ(dialog.run_modal(nullptr), IDOK);
  EXPECT_EQ(ini("Repair", "ErrorDetect"), "false");
  EXPECT_EQ(ini("Repair", "RepairOnStartup"), "false");
}

TEST_F(ErrorDialogs, ProgressCreatingANewDatabaseDeletesTheOldFileFirst) {
  open();
  ASSERT_EQ(db->close_connection(), 0);
  // Replaces the closed database with plain text, so the later connection can succeed only if a
  // new file was made.
  hbtest::write_file(db_path(), "not a database");
  set_ini("Repair", "ErrorDetect", "yes");
  set_ini("Repair", "RepairOnStartup", "yes");
  repair_progress_dlg dialog;
  dialog.owner = db.get();
  dialog.operation = repair_progress_dlg::create_new;
  EXPECT_EQ(dialog.run_modal(nullptr), IDOK);
  EXPECT_NE(hbtest::read_file(db_path()), "not a database");
  EXPECT_EQ(ini("Repair", "ErrorDetect"), "no");
  EXPECT_EQ(ini("Repair", "RepairOnStartup"), "no");
  // Connecting in open mode shows that the new file is a working database and not just different
  // bytes.
  ASSERT_EQ(db->connect(connect_mode::open), 0);
}

TEST_F(ErrorDialogs, ProgressShowsItsIconAndTextWhileTheDatabaseIsMade) {
  // The dialog works inside its WM_INITDIALOG without pumping messages: what
  // it shows meanwhile is its last painted picture, which HB_DUMP_WINDOWS keeps.
  open();
  ASSERT_EQ(db->close_connection(), 0);
  const std::string pictures = folder + "shown";
  // Both variables have to be set before the dialog runs, and are removed after it so that later
  // dialogs aren't dumped. The EXPECT between them doesn't leave the test on failure, so the
  // removal is reached.
  setenv("HB_DUMP_WINDOWS", pictures.c_str(), 1);
  setenv("HB_DUMP_NAMES", "Quellor Log Engine", 1);
  repair_progress_dlg dialog;
  dialog.owner = db.get();
  dialog.operation = repair_progress_dlg::create_new;
  EXPECT_EQ(dialog.run_modal(nullptr), IDOK);
  unsetenv("HB_DUMP_WINDOWS");
  unsetenv("HB_DUMP_NAMES");
  // The picture is named after the window's caption, with underscores for the spaces.
  const auto shown = hbtest::picture::load(pictures + "/Quellor_Log_Engine.png");
  EXPECT_TRUE(hbtest::picture_matches_reference(shown, "repair_progress_working"));
}

TEST_F(ErrorDialogs, ProgressWithoutADatabaseKeepsItsTemplateText) {
  // With no owner set the dialog does no work and doesn't end by itself, so here a driver has to
  // close it.
  repair_progress_dlg dialog;
  dialog.operation = repair_progress_dlg::repair_now;
  dialog_driver driver([&](HWND d, int step) {
    EXPECT_EQ(item_text(d, IDC_PROGRESS_TEXT), "caption here");
    // The test puts in the working text itself, since the template's own text would otherwise be
    // in the compared picture.
    SetDlgItemTextA(d, IDC_PROGRESS_TEXT, "Compacting database. Please wait...");
    EXPECT_TRUE(hbtest::matches_reference(d, "repair_progress_dialog"));
    EndDialog(d, IDCANCEL);
    return false;
  });
  EXPECT_EQ(dialog.run_modal(nullptr), IDCANCEL);
  // The key is still absent: without an owner the dialog doesn't write the flag.
  EXPECT_EQ(ini("Repair", "RepairOnStartup"), "<none>");
}

}  // namespace
