// The About box's version line and Customize View switching the frame's parts at once.
#include <gtest/gtest.h>

#include <string>

#include "frame_fixture.h"
#include "hb_input.h"
#include "res/resource_ids.h"

namespace viewertest {
namespace {

using ViewDialogs = FrameTest;

struct customize_script {
  std::string checks;
  bool menu_gone_while_open = false;
  main_frame* frame = nullptr;
  static BOOL run(void* ctx, HWND dialog, int) {
    auto* self = static_cast<customize_script*>(ctx);
    for (int id = 1010; id <= 1014; ++id) self->checks += IsDlgButtonChecked(dialog, id) ? "1" : "0";
    SendDlgItemMessageA(dialog, 1011, BM_CLICK, 0, 0);
    self->menu_gone_while_open = !GetMenu(self->frame->window) && !self->frame->menu_bar_shown();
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

}  // namespace
}  // namespace viewertest
