// The About box's version line and Customize View switching the frame's parts at once.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/viewer_paths.h"
#include "call_log.h"
#include "frame_fixture.h"
#include "hb_input.h"
#include "hb_pictures.h"
#include "hb_test.h"
#include "res/resource_ids.h"

namespace viewertest {
namespace {

using ViewDialogs = FrameTest;

// Drives modal dialogs from the inside. A test passes a script's static run and the script's
// address to HbSetDialogHandler, then calls on_command, which opens the dialog and returns once it
// has closed. Meanwhile run reads the controls into the script and posts the command that ends the
// dialog. The handler holds a pointer to a local of the test, so it is cleared straight after
// on_command, before the stored results are checked.
struct customize_script {
  std::string checks;
  bool menu_gone_while_open = false;
  main_frame* frame = nullptr;
  static BOOL run(void* ctx, HWND dialog, int) {
    auto* self = static_cast<customize_script*>(ctx);
    // One digit per check box, 1010 first. With the console tree hidden beforehand the test
    // expects "01111": 1010 clear, the other four set.
    for (int id = 1010; id <= 1014; ++id) self->checks += IsDlgButtonChecked(dialog, id) ? "1" : "0";
    SendDlgItemMessageA(dialog, 1011, BM_CLICK, 0, 0);
    // Read while the dialog is still up, so a switch made only on closing would fail here.
    self->menu_gone_while_open = !GetMenu(self->frame->window) && !self->frame->menu_bar_shown();
    // Posted rather than sent, so the dialog handles it only after run has returned.
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    return FALSE;
  }
};

TEST_F(ViewDialogs, CustomizeViewShowsThePartsAndSwitchesThemAtOnce) {
  use_recording();
  create_frame();
  SendMessageA(frame->window, WM_USER + 300, 0, 0);  // the console tree hidden
  ASSERT_FALSE(frame->splitter().is_left_pane_shown());
  customize_script script;
  script.frame = frame.get();
  HbSetDialogHandler(&customize_script::run, &script);
  EXPECT_EQ(frame->on_command(ID_LAYOUT, 1), 1);
  HbSetDialogHandler(nullptr, nullptr);
  EXPECT_EQ(script.checks, "01111");
  EXPECT_TRUE(script.menu_gone_while_open);
  // Escape undoes nothing.
  EXPECT_FALSE(frame->menu_bar_shown());
}

struct about_script {
  std::string version;
  static BOOL run(void* ctx, HWND dialog, int) {
    char text[256] = {};
    GetDlgItemTextA(dialog, 1018, text, sizeof text);
    static_cast<about_script*>(ctx)->version = text;
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    return FALSE;
  }
};

TEST_F(ViewDialogs, AboutWithoutAVersionResourceShowsTheProductLineAnd27) {
  use_recording();
  create_frame();
  about_script script;
  HbSetDialogHandler(&about_script::run, &script);
  EXPECT_EQ(frame->on_command(ID_VIEWER_ABOUT, 1), 1);
  HbSetDialogHandler(nullptr, nullptr);
  EXPECT_EQ(script.version, "<PRODUCT> Log Viewer ver. 2.7");
}

// Gives an empty string both when the clipboard cannot be opened and when it holds no text.
std::string clipboard_text() {
  std::string text;
  if (!OpenClipboard(nullptr)) return text;
  // The handle stays the clipboard's property: the text is copied out before CloseClipboard and
  // nothing is freed.
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const char* bytes = static_cast<const char*>(GlobalLock(data))) text = bytes;
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

// Returns void because ASSERT_TRUE needs that; a failed open leaves only this helper, not the test
// that called it.
void set_clipboard_text(const std::string& text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // One byte more than the text for the terminator, 10 for "untouched". Once SetClipboardData
  // succeeds the block belongs to the system, so it is not freed here.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  SetClipboardData(CF_TEXT, block);
  CloseClipboard();
}

// Clicks on the About box's own surface between the version line and the texts, with or without
// Ctrl; the clipboard after each click. The copy takes the click's x as if it were inside the
// version line: it fires for x up to the line's width (246 dialog units), but not in the margin.
struct about_clicks {
  struct click {
    bool ctrl;
    int x;  // dialog units
  };
  // With n clicks, run is called n + 1 times and leaves n entries in clipboards.
  std::vector<click> clicks;
  std::string version;
  bool logo_shown = false, picture_matches = false;
  std::vector<std::string> clipboards;

  // Step 0 records the box's first state and makes click 0. Each later step first records what the
  // previous click left, then makes its own. For three clicks, step 3 only records and closes the
  // box. TRUE asks for another step, FALSE ends them.
  static BOOL run(void* ctx, HWND dialog, int step) {
    auto* self = static_cast<about_clicks*>(ctx);
    if (step == 0) {
      char text[256] = {};
      GetDlgItemTextA(dialog, 1018, text, sizeof text);
      self->version = text;
      self->logo_shown = SendDlgItemMessageA(dialog, 1015, STM_GETIMAGE, IMAGE_BITMAP, 0) != 0;
      self->picture_matches = hbtest::matches_reference(dialog, "about_box");
    } else {
      self->clipboards.push_back(clipboard_text());
      // Put back after each reading, so an entry can show only its own click's effect.
      set_clipboard_text("untouched");
    }
    if (static_cast<size_t>(step) == self->clicks.size()) {
      PostMessageA(dialog, WM_COMMAND, IDOK, 0);
      return FALSE;
    }
    const click& c = self->clicks[static_cast<size_t>(step)];
    // Only left and top matter: MapDialogRect turns them from dialog units into pixels.
    RECT at{c.x, 64, 0, 0};
    MapDialogRect(dialog, &at);
    POINT p{at.left, at.top};
    ClientToScreen(dialog, &p);
    // Set for both cases, since the click before may have left Ctrl down.
    HbInputKey(VK_CONTROL, c.ctrl ? TRUE : FALSE);
    HbInputClick(VK_LBUTTON, p.x, p.y);
    return TRUE;
  }
};

TEST_F(ViewDialogs, AboutShowsTheProgramsVersionAndLogoAndCtrlClickCopiesTheBuild) {
  viewer_testing::set_program_file(hbtest::test_dir() + "/versioned_program.dll");
  // Emptied first, so the exact comparison below proves that the logo was asked for just once.
  hbtest::write_file(hb::host::root_file("brandres.log"), "");
  use_recording();
  create_frame();
  set_clipboard_text("untouched");
  about_clicks script;
  // 250 lies past the width of 246, so Ctrl does nothing there; 30 lies inside, but only the third
  // click has Ctrl with it.
  script.clicks = {{true, 250}, {false, 30}, {true, 30}};
  HbSetDialogHandler(&about_clicks::run, &script);
  EXPECT_EQ(frame->on_command(ID_VIEWER_ABOUT, 1), 1);
  HbSetDialogHandler(nullptr, nullptr);
  // The last click left Ctrl down; later tests must not inherit it.
  HbInputKey(VK_CONTROL, FALSE);
  hbtest::pump();
  EXPECT_EQ(script.version, "<PRODUCT> Log Viewer ver. 3.1.492.17");
  EXPECT_TRUE(script.logo_shown);
  EXPECT_EQ(hbtest::read_file(hb::host::root_file("brandres.log")), "get_about_bmp\n");
  EXPECT_TRUE(script.picture_matches);
  EXPECT_EQ(script.clipboards, (std::vector<std::string>{"untouched", "untouched",
                                                         "Log System Build 3.1.492.17"}));
}

}  // namespace
}  // namespace viewertest
