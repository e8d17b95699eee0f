// The wizard's sheet: the compact layout and its settings button, Back with
// the page history, Finish refused and allowed, Cancel in its three forms,
// invisible runs, the minimised caption, the logo and the settings sheet.
#include <gtest/gtest.h>

#include <hb_dialog_steps.h>
#include <hb_pictures.h>
#include <hb_test.h>

#include <fstream>
#include <vector>

#include "update/script/inst_host.h"
#include "update/settings/engine_settings.h"
#include "update/settings/run_state.h"
#include "update/wizard/page_base.h"
#include "update/wizard/page_history.h"
#include "update/wizard/wizard_ids.h"
#include "wizard_fixture.h"

namespace wizardtest {
namespace {

using hbtest::page_of;
using hbtest::title_of;

RECT rect_in(HWND parent, HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// A plain page that says what the sheet asked of it.
class test_page : public CPageBase {
 public:
  explicit test_page(UINT id) : CPageBase(id) {}
  // Counts before it answers, so a refused Finish is counted too.
  BOOL OnWizardFinish() override {
    ++finish_asks;
    return allow_finish;
  }
  void OnCancel() override { ++cancels; }
  bool allow_finish = true;
  int finish_asks = 0;
  int cancels = 0;
};

// The two stand-in pages, 110 then 111; the sheet owns them.
struct two_pages {
  // The order of adding is the page order, so first is the page a sheet opens on. The pointers are
  // borrowed: read them only while the sheet lives.
  explicit two_pages(CWizard& sheet) {
    first = new test_page(IDD_PAGE_PROGRESS);
    second = new test_page(IDD_PAGE_ERROR);
    sheet.add_page(first);
    sheet.add_page(second);
  }
  test_page* first;
  test_page* second;
};

class WizardSheet : public wizard_test {};

TEST_F(WizardSheet, ThePageLiesTheSpacingFromTheClientCornerAndTheButtonsCloseUp) {
  struct placed {
    RECT page, back, cancel, settings;
    SIZE frame;
    bool settings_visible;
  };
  std::vector<placed> seen;
  // 0 must stay first, since seen[0] is the layout the others are compared with; 11 and 7, being
  // odd, show how half the spacing is rounded.
  const int spacings[] = {0, 11, 20, 7};
  for (int spacing : spacings) {
    settings().wizard_spacing = spacing;
    CWizard sheet;
    two_pages pages(sheet);
    run(sheet, [&](HWND dialog) {
      placed p{};
      p.page = rect_in(dialog, page_of(dialog));
      p.back = rect_in(dialog, GetDlgItem(dialog, IDD_PROPSHEET_BACK));
      p.cancel = rect_in(dialog, GetDlgItem(dialog, IDCANCEL));
      HWND button = GetDlgItem(dialog, IDC_SETTINGS_BUTTON);
      EXPECT_NE(button, nullptr);
      p.settings = rect_in(dialog, button);
      p.settings_visible = IsWindowVisible(button) != 0;
      RECT frame{};
      GetWindowRect(dialog, &frame);
      p.frame = {frame.right - frame.left, frame.bottom - frame.top};
      EXPECT_EQ(title_of(button), "Settings...");
      // The sheet has a minimise box and both icons.
      EXPECT_TRUE(GetWindowLongA(dialog, GWL_STYLE) & WS_MINIMIZEBOX);
      EXPECT_NE(SendMessageA(dialog, WM_GETICON, ICON_BIG, 0), 0);
      EXPECT_NE(SendMessageA(dialog, WM_GETICON, ICON_SMALL, 0), 0);
      seen.push_back(p);
      // Ends the loop directly, without the Cancel path that would call the page's OnCancel and
      // give IDOK.
      EndDialog(dialog, IDCANCEL);
      return false;
    });
  }
  ASSERT_EQ(seen.size(), std::size(spacings));
  const placed& none = seen[0];
  for (size_t i = 0; i < seen.size(); ++i) {
    const int s = spacings[i];
    const placed& p = seen[i];
    EXPECT_EQ(p.page.left, s) << s;
    EXPECT_EQ(p.page.top, s) << s;
    // The buttons move with the page and close up by half the shift more.
    EXPECT_EQ(p.back.top - none.back.top, s + s / 2) << s;
    // Whole-number halving: 11 moves the buttons down by 11 + 5 = 16, 20 by 30 and 7 by 7 + 3 =
    // 10.
    EXPECT_EQ(p.cancel.top - none.cancel.top, s + s / 2) << s;
    EXPECT_EQ(p.back.left - none.back.left, s) << s;
    // The frame grows by the spacing on both sides. With 20 it is 40 higher while the buttons sink
    // 30, which leaves 10 more below them.
    EXPECT_EQ(p.frame.cx - none.frame.cx, 2 * s) << s;
    EXPECT_EQ(p.frame.cy - none.frame.cy, 2 * s) << s;
    // The settings button: on Back's row, lined up with the page at the
    // margin, 20 pixels wider than Back.
    EXPECT_EQ(p.settings.top, p.back.top) << s;
    EXPECT_EQ(p.settings.bottom - p.settings.top, p.back.bottom - p.back.top) << s;
    EXPECT_EQ(p.settings.left, p.page.left) << s;
    EXPECT_EQ(p.settings.right - p.settings.left, p.back.right - p.back.left + 20) << s;
    EXPECT_TRUE(p.settings_visible) << s;
  }
}

TEST_F(WizardSheet, BackKeepsAFirstPageAndOtherwiseGoesToTheTopOfTheHistory) {
  CWizard sheet;
  two_pages pages(sheet);
  std::vector<UINT> visited;
  std::vector<POINT> corners;
  int step = 0;
  const INT_PTR result = run(sheet, [&](HWND dialog) {
    // Noted before each step acts, so an entry shows where the step before led: Back stays on the
    // first page, Next reaches the error page, Back returns.
    visited.push_back(page_id(sheet));
    const RECT page = rect_in(dialog, page_of(dialog));
    corners.push_back({page.left, page.top});
    switch (step++) {
      case 0: sheet.PressButton(PSBTN_BACK); return true;  // empty history: stays
      case 1:
        history_push(IDD_PAGE_PROGRESS);
        sheet.PressButton(PSBTN_NEXT);
        return true;
      case 2: sheet.PressButton(PSBTN_BACK); return true;
      default: EndDialog(dialog, IDCANCEL); return false;
    }
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(visited, (std::vector<UINT>{IDD_PAGE_PROGRESS, IDD_PAGE_PROGRESS, IDD_PAGE_ERROR,
                                        IDD_PAGE_PROGRESS}));
  EXPECT_TRUE(history_empty());
  // Each page shown sits in the page area.
  for (const POINT& corner : corners) {
    EXPECT_EQ(corner.x, 11);
    EXPECT_EQ(corner.y, 11);
  }
}

TEST_F(WizardSheet, ARefusedFinishKeepsTheSheetAndLogsAnAllowedOneEndsWithOk) {
  CWizard sheet;
  two_pages pages(sheet);
  pages.first->allow_finish = false;
  int step = 0;
  bool open_after_refusal = false;
  const INT_PTR result = run(sheet, [&](HWND dialog) {
    HWND finish = GetDlgItem(dialog, IDD_PROPSHEET_FINISH);
    if (step++ == 0) {
      sheet.SetWizardButtons(PSWIZB_FINISH);
      // Sent, not posted: the refusal is over when the call returns, so the next line can look at
      // the sheet.
      SendMessageA(finish, BM_CLICK, 0, 0);
      open_after_refusal = IsWindow(dialog) && page_id(sheet) == IDD_PAGE_PROGRESS;
      pages.first->allow_finish = true;
      return true;
    }
    // A page's press of Finish is the button's command too.
    sheet.PressButton(PSBTN_FINISH);
    return false;
  });
  EXPECT_TRUE(open_after_refusal);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(pages.first->finish_asks, 2);
  const std::string trace = log();
  const size_t refused = trace.find("[WIZARD_FINISH] OnWizardFinish disable wizard closing");
  EXPECT_NE(refused, std::string::npos) << trace;
  const size_t first_call = trace.find("[WIZARD_FINISH] CWizard::OnFinish called");
  EXPECT_LT(first_call, refused);
  EXPECT_NE(trace.find("[WIZARD_FINISH] CWizard::OnFinish called", refused), std::string::npos);
  // The phrase begins 31 characters into the refusal line, so starting at 40 skips that line's own
  // phrase and finds only a second refusal.
  EXPECT_EQ(trace.find("disable wizard closing", refused + 40), std::string::npos);
}

TEST_F(WizardSheet, CancelTheCloseBoxAndEscapeEndWithOkAndStopTheActivePage) {
  const struct {
    const char* name;
    void (*act)(HWND sheet);
  } cases[] = {
      {"Cancel", [](HWND s) { HbInputClickWindow(GetDlgItem(s, IDCANCEL), VK_LBUTTON); }},
      {"close box", [](HWND s) { PostMessageA(s, WM_SYSCOMMAND, SC_CLOSE, 0); }},
      {"Escape", [](HWND) { HbInputKeyPress(VK_ESCAPE); }},
  };
  for (const auto& c : cases) {
    CWizard sheet;
    two_pages pages(sheet);
    int step = 0;
    // Returns true throughout, so the sheet has to end by itself from the one act of step 0.
    const INT_PTR result = run(sheet, [&](HWND dialog) {
      if (step++ == 0) c.act(dialog);
      return true;
    });
    // Cancelling ends with IDOK, so the result alone does not tell it from a Finish.
    EXPECT_EQ(result, IDOK) << c.name;
    EXPECT_EQ(pages.first->cancels, 1) << c.name;
    EXPECT_EQ(pages.second->cancels, 0) << c.name;
  }
}

TEST_F(WizardSheet, AnInvisibleRunNeverShowsTheSheet) {
  for (bool invisible : {false, true}) {
    current_run().invisible = invisible;
    CWizard sheet;
    two_pages pages(sheet);
    std::vector<bool> visible;
    run(sheet, [&](HWND dialog) {
      // Three looks: as opened, after ShowWindow and after SetWindowPos with SWP_SHOWWINDOW. The
      // run with invisible false shows that the same calls do find the window visible otherwise.
      visible.push_back(IsWindowVisible(dialog) != 0);
      ShowWindow(dialog, SW_SHOW);
      visible.push_back(IsWindowVisible(dialog) != 0);
      SetWindowPos(dialog, HWND_TOP, 5, 5, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
      visible.push_back(IsWindowVisible(dialog) != 0);
      EndDialog(dialog, IDCANCEL);
      return false;
    });
    EXPECT_EQ(visible, std::vector<bool>(3, !invisible)) << invisible;
  }
}

TEST_F(WizardSheet, AMinimisedSheetShowsTheCaptionUntilItIsCleared) {
  CWizard sheet;
  two_pages pages(sheet);
  std::vector<std::string> titles;
  run(sheet, [&](HWND dialog) {
    sheet.set_minimised_caption("12% of 3.1 Mb");  // not minimised: the title stays
    titles.push_back(title_of(dialog));
    ShowWindow(dialog, SW_MINIMIZE);
    titles.push_back(title_of(dialog));
    sheet.set_minimised_caption("48% of 3.1 Mb");
    titles.push_back(title_of(dialog));
    sheet.set_minimised_caption(nullptr);
    titles.push_back(title_of(dialog));
    // Set while minimised, then dropped for the product title by the restore.
    sheet.set_minimised_caption("99% of 3.1 Mb");
    ShowWindow(dialog, SW_RESTORE);
    titles.push_back(title_of(dialog));
    EndDialog(dialog, IDCANCEL);
    return false;
  });
  const std::string product = "<COMPANY> Products Update";
  EXPECT_EQ(titles, (std::vector<std::string>{product, "12% of 3.1 Mb", "48% of 3.1 Mb", product,
                                              product}));
}

TEST_F(WizardSheet, TheLogoSettingNamesTheBitmapOfThePages) {
  // A 4 x 2 red picture.
  std::string bmp = "BM";
  // The rest of the 14-byte file header, then the start of the 40-byte info header: 14 + 40 + 32 =
  // 86 bytes in all, 32 being 4 x 2 pixels of 4 bytes, with the pixels at offset 54.
  const uint32_t header[] = {14 + 40 + 32, 0, 14 + 40, 40, 4, 2};
  bmp.append(reinterpret_cast<const char*>(header), sizeof header);
  const uint16_t planes_bits[] = {1, 32};
  bmp.append(reinterpret_cast<const char*>(planes_bits), sizeof planes_bits);
  // Fills the info header: 40 - 12 - 4 = 24 bytes.
  bmp.append(24, '\0');
  // One pixel is blue, green, red and an unused byte. The length is given because the text holds
  // zero bytes.
  for (int i = 0; i < 8; ++i) bmp.append("\x00\x00\xff\x00", 4);
  const std::string file = hbtest::make_temp_dir("logo") + "/logo.bmp";
  hbtest::write_file(file, bmp);
  for (const std::string& setting : {std::string(), file}) {
    set_ini("View", "LogoBitmap", setting.c_str());
    CWizard sheet;
    sheet.add_page(new CPageBase(IDD_PAGE_UPDATE_TYPE));
    HBITMAP shown = nullptr;
    HBITMAP logo = nullptr;
    run(sheet, [&](HWND dialog) {
      logo = sheet.logo();
      // The handle the control shows, so the comparison below tells that the page uses the sheet's
      // bitmap itself and not a copy.
      shown = reinterpret_cast<HBITMAP>(
          SendDlgItemMessageA(page_of(dialog), IDC_PAGE_LOGO, STM_GETIMAGE, IMAGE_BITMAP, 0));
      EndDialog(dialog, IDCANCEL);
      return false;
    });
    EXPECT_EQ(logo != nullptr, !setting.empty()) << setting;
    if (logo) {
      EXPECT_EQ(shown, logo);
    } else {
      EXPECT_NE(shown, nullptr);  // the page's own picture stays
    }
  }
}

TEST_F(WizardSheet, TheSettingsButtonOpensTheSettingsSheetWithTheTypePageWhenAsked) {
  // Only 0 leaves the channel page out; a missing value or 7 counts as 1 and is written back as 1.
  const struct {
    const char* stored;  // "General" ShowTypePage, null: none
    int pages;
    const char* written;
  } cases[] = {{nullptr, 2, "1"}, {"0", 1, "0"}, {"1", 2, "1"}, {"7", 2, "1"}};
  for (const auto& c : cases) {
    set_ini("General", "ShowTypePage", c.stored);
    CWizard sheet;
    two_pages pages(sheet);
    std::string caption;
    int page_count = 0;
    HWND owner = nullptr;
    HWND wizard_window = nullptr;
    run(sheet, [&](HWND dialog) {
      // The lambda is called for whichever dialog is idle: first the wizard, which clicks the
      // button, then the settings sheet, then the wizard again.
      if (dialog == sheet.m_hWnd) {
        wizard_window = dialog;
        if (!caption.empty()) {
          EndDialog(dialog, IDCANCEL);
          return false;
        }
        HbInputClickWindow(GetDlgItem(dialog, IDC_SETTINGS_BUTTON), VK_LBUTTON);
        return true;
      }
      caption = title_of(dialog);
      owner = GetWindow(dialog, GW_OWNER);
      page_count = static_cast<int>(
          SendMessageA(reinterpret_cast<HWND>(SendMessageA(dialog, PSM_GETTABCONTROL, 0, 0)),
                       TCM_GETITEMCOUNT, 0, 0));
      PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      return false;
    });
    const char* stored = c.stored ? c.stored : "none";
    EXPECT_EQ(caption, "Settings") << stored;
    EXPECT_EQ(owner, wizard_window) << stored;
    EXPECT_EQ(page_count, c.pages) << stored;
    EXPECT_EQ(ini("General", "ShowTypePage"), c.written) << stored;
  }
}

TEST_F(WizardSheet, TheRunHasOneScriptHost) {
  CWizard sheet;
  // The host is there without the sheet having run, and both calls return the same one.
  CInstHost* host = sheet.get_script_host();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(sheet.get_script_host(), host);
  EXPECT_TRUE(host->execute(u"x = 1", "test"));
}

TEST_F(WizardSheet, TheUpdateTypePageLooksAsReferenced) {
  current_run().mode = 2;
  CWizard sheet;
  sheet.add_update_pages();
  bool same = false;
  run(sheet, [&](HWND dialog) {
    // Compared while the dialog is still open, since the picture is taken from its window.
    same = hbtest::matches_reference(dialog, "wizard_update_type");
    EndDialog(dialog, IDCANCEL);
    return false;
  });
  EXPECT_TRUE(same);
}

}  // namespace
}  // namespace wizardtest
