// The plug-ins' settings sheet run for another process's window (a browser
// bar's command), on a display with a real window manager: its frame lies
// centred over that window, and wholly on the work area when the window is
// near the screen's edge.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/module.h"
#include "hb_input.h"
#include "hb_test.h"
#include "mfc_test_ids.h"
#include "plugin_fw/sheets/page_impl.h"
#include "plugin_fw/sheets/property_sheet_impl.h"
#include "private_display.h"
#include "private_window_manager.h"

namespace {

// Runs a property sheet whose owner window belongs to a helper program, on a private X display
// with its own window manager. The fixture brings up the display, the presenter, the manager and
// the helper in that order, and the helper reports the handle of its window. While the sheet is
// modal, a script compares the frames seen on the display with the rectangles the window layer
// reports, then cancels the sheet. The position checks follow once the modal run has returned.
struct sheet_case {
  const char* name;
  RECT owner;     // the other process's window
  bool centred;   // over it; otherwise only on the work area
};

class SheetOverAnotherProcess : public ::testing::TestWithParam<sheet_case> {
 protected:
  void SetUp() override {
    get_module()->init(GetModuleHandleA(nullptr));
    display_ = std::make_unique<hbtest::private_display>(1024, 768);
    ASSERT_TRUE(display_->ok()) << display_->why();
    dpy_ = XOpenDisplay(display_->name().c_str());
    ASSERT_NE(dpy_, nullptr);
    ASSERT_TRUE(HbPresentStart(display_->name().c_str()));
    manager_ = std::make_unique<hbtest::private_window_manager>(display_->name());
    ASSERT_TRUE(manager_->ok()) << manager_->why();
    std::vector<std::string> env;
    // Inherited values of these two variables are dropped before the new ones are appended, so the
    // helper gets one setting of each. A result of 0 from rfind means that the entry starts with
    // the name.
    for (const std::string& v : hbtest::this_environment())
      if (v.rfind("HB_PRESENT=", 0) != 0 && v.rfind("DISPLAY=", 0) != 0) env.push_back(v);
    env.push_back("HB_PRESENT=x11");
    env.push_back("DISPLAY=" + display_->name());
    const RECT& at = GetParam().owner;
    owner_program_ = std::make_unique<hbtest::running_program>();
    ASSERT_TRUE(owner_program_->start({hbtest::test_dir() + "/present_owner_helper", std::to_string(at.left),
                                       std::to_string(at.top), std::to_string(at.right - at.left),
                                       std::to_string(at.bottom - at.top)},
                                      env, hbtest::running_program::captured::output_only));
    unsigned handle = 0;
    const std::string line = owner_program_->read_line();
    // The handle crosses the process border as a decimal number in text, and the sheet can't be
    // given its owner before this line has arrived.
    ASSERT_EQ(std::sscanf(line.c_str(), "ready %u", &handle), 1) << owner_program_->output();
    owner_ = HbU32ToHwnd(handle);
  }
  // Both X clients, the helper and the manager, go before the display they draw on. The connection
  // is checked because a failed ASSERT in SetUp can leave it null, and TearDown runs even then.
  void TearDown() override {
    owner_program_.reset();
    manager_.reset();
    HbPumpMessages();
    HbPresentStop();
    if (dpy_) XCloseDisplay(dpy_);
    display_.reset();
  }

  // Settles the presenter, then this connection, then the manager. A false result makes the script
  // treat the sheet as not yet showing.
  bool display_at_rest() {
    HbPresentSync();
    XSync(dpy_, False);
    return manager_->sync();
  }

  static bool same(const hbtest::screen_place& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }

  std::unique_ptr<hbtest::private_display> display_;
  Display* dpy_ = nullptr;
  std::unique_ptr<hbtest::private_window_manager> manager_;
  std::unique_ptr<hbtest::running_program> owner_program_;
  HWND owner_ = nullptr;
};

TEST_P(SheetOverAnotherProcess, LiesOverItWithItsWholeFrameOnTheWorkArea) {
  const sheet_case& c = GetParam();
  page_impl page(IDD_PAGE_WIDE);
  property_sheet_impl sheet;
  sheet.set_caption("Ads Properties");
  sheet.add_page(page, GetModuleHandleA(nullptr));
  bool shown = false;
  hbtest::screen_place frame, owner_frame;
  RECT work{};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Returning true asks to be called again, false ends the script. The results are captured by
  // reference, because the sheet's window is there to measure only while run is still busy.
  hbtest::modal_script script([&](HWND s, int) {
    const Window x = display_at_rest() ? hbtest::window_showing(dpy_, reinterpret_cast<uintptr_t>(s)) : 0;
    XWindowAttributes a{};
    // A frame window different from the sheet's own shows that the manager has already put its
    // frame around it; before that there is no frame to measure.
    const bool framed = x && XGetWindowAttributes(dpy_, x, &a) && a.map_state == IsViewable &&
                        hbtest::frame_window(dpy_, x) != x;
    // The window manager's frame shows where the layer has the sheet once
    // the display has told the presenter its frame; until then a later
    // idle looks again.
    RECT placed{};
    GetWindowRect(s, &placed);
    if (framed) frame = hbtest::frame_on_screen(dpy_, x);
    owner_frame = hbtest::frame_on_screen(dpy_, hbtest::window_showing(dpy_, reinterpret_cast<uintptr_t>(owner_)));
    const bool agrees = framed && same(frame, placed) && same(owner_frame, c.owner);
    // After 20 seconds without agreement the script goes on with shown false and still presses
    // Cancel, so the modal run ends and the test fails instead of hanging.
    if (!agrees && std::chrono::steady_clock::now() < deadline) return true;
    shown = agrees;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    SendMessageA(GetDlgItem(s, IDCANCEL), BM_CLICK, 0, 0);
    return false;
  });
  EXPECT_EQ(sheet.run(owner_), 0);
  // ASSERT rather than EXPECT: without agreement the rectangles below say nothing about the
  // placement.
  ASSERT_TRUE(shown) << "the frames never showed where the layer has the windows";
  EXPECT_GE(frame.left, work.left);
  EXPECT_GE(frame.top, work.top);
  EXPECT_LE(frame.right, work.right);
  EXPECT_LE(frame.bottom, work.bottom);
  if (c.centred) {
    // The owner at 200, 150 to 800, 600 has its centre at 500, 375. One pixel of play allows for
    // the halving of odd sums.
    EXPECT_NEAR((frame.left + frame.right) / 2, (owner_frame.left + owner_frame.right) / 2, 1);
    EXPECT_NEAR((frame.top + frame.bottom) / 2, (owner_frame.top + owner_frame.bottom) / 2, 1);
  }
}

// In the second case the owner's centre is at 50, 50, so a centred frame wider or taller than 100
// pixels would pass the screen's left or top edge. It has to be moved, and the centre is therefore
// not checked.
INSTANTIATE_TEST_SUITE_P(
    Sheets, SheetOverAnotherProcess,
    ::testing::Values(sheet_case{"CentredOverIt", {200, 150, 800, 600}, true},
                      sheet_case{"KeptOnTheScreenBesideItsCorner", {-150, -100, 250, 200}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
