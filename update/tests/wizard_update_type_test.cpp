// The update type page against the update server's stand-in: the local
// description of mode 2, /makeinfo, check mode without a description, the
// download that "/update:" starts at once, an oversized description and a
// "[ScriptInit]" that ends the update.
#include <gtest/gtest.h>

#include <hb_dialog_steps.h>
#include <hb_test.h>

#include <filesystem>

#include "update/core/error_list.h"
#include "update/parser/global_parser.h"
#include "update/settings/engine_settings.h"
#include "update/settings/run_state.h"
#include "update/transfer/file_downloader.h"
#include "update/wizard/page_history.h"
#include "update/wizard/wizard_ids.h"
#include "wizard_fixture.h"

namespace wizardtest {
namespace {

// Takes the update type page through its modes and checks which page follows, what was requested
// from the server, what was written to disk and what was parsed. A test puts files where the
// server or the program finds them, starts the server where requests matter, and sets
// current_run() before it builds the sheet. Most then call run_to_next_page, which drives the
// sheet until another page is active or the sheet ends by itself. The description below, with one
// component and one application, is their shared input.
const char kDescription[] =
    "[Components]\r\n"
    "ID=2\r\nFileName=rules.zip\r\nDescr=Rules\r\nSize=1234\r\nHidden=0\r\n"
    "\r\n"
    "[Apps]\r\n"
    "ID=0x00000007\r\nTitle=\"Firewall\"\r\nExec=engine.dll\r\nExecToFind=hb.exe\r\nComps="
    "0x00000002\r\n";

class UpdateTypePage : public wizard_test {
 protected:
  // Runs the update page set until a page after the type page is active
  // (its id returned) or the sheet ends by itself (0).
  UINT run_to_next_page(bool press_next, INT_PTR* result = nullptr) {
    CWizard sheet;
    sheet.add_update_pages();
    // Stays 0 when the sheet ends while the type page is still active, which is how callers tell
    // the two endings apart.
    UINT reached = 0;
    bool pressed = false;
    const INT_PTR r = run(sheet, [&](HWND dialog) {
      const UINT id = page_id(sheet);
      if (id != IDD_PAGE_UPDATE_TYPE) {
        reached = id;
        settings_button_shown_ = IsWindowVisible(GetDlgItem(dialog, IDC_SETTINGS_BUTTON)) != 0;
        loading_boxes_left_ = 0;
        EnumThreadWindows(GetCurrentThreadId(), count_loading_box,
                          reinterpret_cast<LPARAM>(&loading_boxes_left_));
        EndDialog(dialog, IDCANCEL);
        return false;
      }
      // The type page can be idle many times while it works, and Next is to be pressed once.
      if (press_next && !pressed) {
        pressed = true;
        sheet.PressButton(PSBTN_NEXT);
      }
      return true;
    });
    if (result) *result = r;
    return reached;
  }
  static BOOL CALLBACK count_loading_box(HWND window, LPARAM count) {
    // Only top-level windows are listed, and a loading box is a popup that has the loading text;
    // one whose text is Progress is left out of the count.
    if (GetDlgItem(window, IDC_LOADING_TEXT) && GetWindowLongA(window, GWL_STYLE) & WS_POPUP) {
      char text[64] = {};
      GetDlgItemTextA(window, IDC_LOADING_TEXT, text, sizeof text);
      if (std::string(text) != "Progress") ++*reinterpret_cast<int*>(count);
    }
    return TRUE;
  }
  // These start at values the tests do not expect, so a run that never gets past the type page
  // cannot pass by default.
  bool settings_button_shown_ = true;
  int loading_boxes_left_ = -1;
};

TEST_F(UpdateTypePage, InstallModeLoadsTheLocalDescriptionWithoutADownload) {
  // The server runs although no request is expected, so that a stray download would show in its
  // list.
  start(updserver::options{});
  hbtest::write_file(local("update2.qus"), kDescription);
  current_run().mode = 2;
  EXPECT_EQ(run_to_next_page(true), UINT(IDD_PAGE_PROGRESS));
  EXPECT_TRUE(server_.requests().empty());
  ASSERT_EQ(global_parser().applications.size(), 1u);
  EXPECT_EQ(global_parser().applications[0]->title, "Firewall");
  EXPECT_FALSE(history_empty());
  // Leaving by Next pushed the type page, so Back would return to it.
  EXPECT_EQ(history_pop(), UINT(IDD_PAGE_UPDATE_TYPE));
}

TEST_F(UpdateTypePage, EnterPressesNext) {
  hbtest::write_file(local("update2.qus"), kDescription);
  current_run().mode = 2;
  // Driven here rather than by run_to_next_page, which presses the button and would bypass the
  // key.
  CWizard sheet;
  sheet.add_update_pages();
  bool pressed = false;
  UINT reached = 0;
  run(sheet, [&](HWND dialog) {
    if (page_id(sheet) != IDD_PAGE_UPDATE_TYPE) {
      reached = page_id(sheet);
      EndDialog(dialog, IDCANCEL);
      return false;
    }
    if (!pressed) {
      pressed = true;
      HbInputKeyPress(VK_RETURN);
    }
    return true;
  });
  EXPECT_EQ(reached, UINT(IDD_PAGE_PROGRESS));
}

TEST_F(UpdateTypePage, ATransfersQuestionIsAskedOnlyInAVisibleRun) {
  for (bool invisible : {false, true}) {
    current_run().invisible = invisible;
    hbtest::box_answers boxes({IDYES});
    CWizard sheet;
    sheet.add_update_pages();
    LRESULT answer = -1;
    run(sheet, [&](HWND dialog) {
      // Sent, so the call returns with the page's answer once the box is closed; an invisible run
      // gives 0 and shows no box.
      answer =
          SendMessageA(hbtest::page_of(dialog), WM_TRANSFER_ASK, 173, MB_YESNO | MB_ICONQUESTION);
      EndDialog(dialog, IDCANCEL);
      return false;
    });
    EXPECT_EQ(answer, invisible ? 0 : IDYES) << invisible;
    EXPECT_EQ(boxes.texts.size(), invisible ? 0u : 1u) << invisible;
  }
}

TEST_F(UpdateTypePage, AResumedUpdateStartsOnTheProgressPage) {
  current_run().mode = 8;
  CWizard sheet;
  sheet.add_update_pages();
  // Closed at the first idle moment, so the traced script must have run by then.
  run(sheet, [&](HWND dialog) {
    EndDialog(dialog, IDCANCEL);
    return false;
  });
  // The progress page ran its resume at once (here without a description,
  // so it went on to the error page).
  EXPECT_NE(log().find("[progress] execute general script"), std::string::npos) << log();
}

TEST_F(UpdateTypePage, MakeinfoWritesTheServersDescriptionAndCloses) {
  const std::string target = hbtest::make_temp_dir("target") + "/";
  settings().target_dir = target;
  hbtest::write_file(local("update.src"),
                     "[Apps]\r\nID=7\r\nTitle=\"Firewall\"\r\nExec=engine.dll\r\n");
  current_run().mode = 3;
  INT_PTR result = 0;
  // Next is not pressed: this mode does its work by itself, and 0 means that no other page came
  // up.
  EXPECT_EQ(run_to_next_page(false, &result), 0u);
  EXPECT_EQ(result, IDOK);
  EXPECT_FALSE(has_critical_error()) << critical_errors();
  const std::string written = hbtest::read_file(target + "update2.qus");
  EXPECT_NE(written.find("Firewall"), std::string::npos) << written;
}

TEST_F(UpdateTypePage, MakeinfoWithAnErrorEndsOnTheErrorPage) {
  settings().target_dir = hbtest::make_temp_dir("target") + "/";
  current_run().mode = 3;  // no "update.src"
  EXPECT_EQ(run_to_next_page(false), UINT(IDD_PAGE_ERROR));
  EXPECT_TRUE(has_critical_error());
}

TEST_F(UpdateTypePage, CheckModeWithoutADescriptionEndsTheSheetUnseen) {
  start(updserver::options{});
  // Nothing was put where the server looks, so the one request for the description fails.
  current_run().mode = 7;
  current_run().invisible = true;
  CWizard sheet;
  sheet.add_update_pages();
  bool seen = false;
  const INT_PTR result = run(sheet, [&](HWND dialog) {
    seen = seen || IsWindowVisible(dialog);
    EXPECT_EQ(page_id(sheet), UINT(IDD_PAGE_UPDATE_TYPE));
    return true;
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_FALSE(seen);
  EXPECT_EQ(server_.requests().size(), 1u);
  EXPECT_NE(log().find("Can't get update.qus in check mode - check for new version fault"),
            std::string::npos)
      << log();
  EXPECT_TRUE(history_empty());
}

TEST_F(UpdateTypePage, AnApplicationToUpdateStartsTheDownloadAtOnce) {
  hbtest::write_file(served("update2.qus"), kDescription);
  start(updserver::options{});
  // Naming an application takes the place of pressing Next, hence the false below.
  current_run().app_to_update = "Firewall";
  EXPECT_EQ(run_to_next_page(false), UINT(IDD_PAGE_PROGRESS));
  const std::vector<std::string> requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  // rfind with position 0 matches only at the start, so this tests the prefix and leaves the query
  // open.
  EXPECT_EQ(requests[0].rfind("GET /update/update2.qus?", 0), 0u) << requests[0];
  EXPECT_EQ(hbtest::read_file(local("update2.qus")), kDescription);
  ASSERT_EQ(global_parser().applications.size(), 1u);
  EXPECT_FALSE(has_critical_error());
  EXPECT_FALSE(settings_button_shown_);
  EXPECT_EQ(loading_boxes_left_, 0);
}

TEST_F(UpdateTypePage, NextFetchesTheDescriptionFirstInTheChosenChannel) {
  hbtest::write_file(served("update3.qus"), kDescription);
  start(updserver::options{});
  // This name, not the update2.qus of the other tests, must appear in the request.
  current_run().description_name = "update3.qus";
  EXPECT_EQ(run_to_next_page(true), UINT(IDD_PAGE_PROGRESS));
  ASSERT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(server_.requests()[0].rfind("GET /update/update3.qus?", 0), 0u);
  EXPECT_EQ(global_parser().components.size(), 1u);
}

TEST_F(UpdateTypePage, AnOversizedDescriptionEndsOnTheErrorPage) {
  // One byte over the limit is enough to be refused.
  hbtest::write_file(served("update2.qus"),
                     std::string(file_downloader::kUnknownSizeLimit + 1, 'x'));
  start(updserver::options{});
  current_run().app_to_update = "Firewall";
  EXPECT_EQ(run_to_next_page(false), UINT(IDD_PAGE_ERROR));
  EXPECT_TRUE(has_critical_error());
  EXPECT_TRUE(global_parser().applications.empty());
}

TEST_F(UpdateTypePage, AnInitScriptThatExitsEndsTheWizard) {
  // ExitUpdate in the added section ends the wizard with IDOK while the type page is still active,
  // so no later page is reached.
  hbtest::write_file(local("update2.qus"),
                     std::string(kDescription) + "\r\n[ScriptInit]\r\nExitUpdate\r\n");
  current_run().mode = 2;
  INT_PTR result = 0;
  EXPECT_EQ(run_to_next_page(true, &result), 0u);
  EXPECT_EQ(result, IDOK);
  EXPECT_NE(log().find("[exit_update] after main script"), std::string::npos)
      << log() << critical_errors();
}

}  // namespace
}  // namespace wizardtest
