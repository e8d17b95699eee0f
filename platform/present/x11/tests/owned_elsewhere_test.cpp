// A modal dialog of this process whose owner is another process's window
// (a host's dialog for a command of a browser's bar), on a display with a
// real window manager: it comes up above its owner with the focus, names
// that window its owner on the display, and stays above when the owner's
// program brings its window forward.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "display_kit.h"
#include "hb_input.h"
#include "hb_test.h"
#include "private_window_manager.h"

// The X headers come after the test framework's, whose names they would take.
#include <X11/Xutil.h>

namespace hbtest {
namespace {

class owned_elsewhere : public presented {
 protected:
  void SetUp() override {
    presented::SetUp();
    manager_ = std::make_unique<private_window_manager>(display_->name());
    ASSERT_TRUE(manager_->ok()) << manager_->why();
    std::vector<std::string> env;
    for (const std::string& v : this_environment())
      if (v.rfind("HB_PRESENT=", 0) != 0 && v.rfind("DISPLAY=", 0) != 0) env.push_back(v);
    env.push_back("HB_PRESENT=x11");
    env.push_back("DISPLAY=" + display_->name());
    owner_program_ = std::make_unique<running_program>();
    ASSERT_TRUE(owner_program_->start({test_dir() + "/present_owner_helper", "200", "150", "600", "450"}, env,
                                      running_program::captured::output_only));
    unsigned handle = 0;
    const std::string line = owner_program_->read_line();
    ASSERT_EQ(std::sscanf(line.c_str(), "ready %u", &handle), 1) << owner_program_->output();
    owner_ = HbU32ToHwnd(handle);
  }
  void TearDown() override {
    owner_program_.reset();  // its windows leave the display before the display goes
    manager_.reset();
    presented::TearDown();
  }

  // The display and the window manager have done all they were asked
  // (from within a modal loop, which runs this process's queue itself).
  bool display_at_rest() {
    HbPresentSync();
    XSync(x(), False);
    return manager_->sync();
  }

  // Whether the frame of one X window lies above that of another.
  bool above(Window upper, Window lower) {
    const Window a = frame_window(x(), upper), b = frame_window(x(), lower);
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x(), DefaultRootWindow(x()), &root, &parent, &kids, &count)) return false;
    int at_a = -1, at_b = -1;  // bottom first
    for (unsigned i = 0; i < count; ++i) {
      if (kids[i] == a) at_a = static_cast<int>(i);
      if (kids[i] == b) at_b = static_cast<int>(i);
    }
    if (kids) XFree(kids);
    return at_a >= 0 && at_b >= 0 && at_a > at_b;
  }

  Window input_focus() {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(x(), &focus, &revert);
    return focus;
  }

  std::unique_ptr<private_window_manager> manager_;
  std::unique_ptr<running_program> owner_program_;
  HWND owner_ = nullptr;
};

INT_PTR CALLBACK plain_dialog(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

TEST_F(owned_elsewhere, a_modal_dialog_comes_up_above_its_owner_and_stays_there) {
  const Window owner_x = x_window(owner_);
  ASSERT_NE(owner_x, 0u) << "the owner's program shows its window";
  bool shown = false, above_at_first = false, focused = false, above_after_raise = false;
  Window owner_on_display = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  modal_script script([&](HWND dlg, int) {
    if (!display_at_rest()) {
      EndDialog(dlg, IDABORT);
      return false;
    }
    const Window x_dlg = x_window(dlg);
    const bool framed = x_dlg && viewable(x_dlg) && frame_window(x(), x_dlg) != x_dlg;
    focused = framed && input_focus() == x_dlg;
    if (!framed || !focused) {
      // Not yet in the window manager's frame with the focus: a later idle
      // looks again.
      if (std::chrono::steady_clock::now() < deadline) return true;
      if (!framed) {
        EndDialog(dlg, IDABORT);
        return false;
      }
    }
    shown = true;
    above_at_first = above(x_dlg, owner_x);
    owner_on_display = transient_for(x_dlg);
    // The owner's program brings its window to the top of its own.
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(owner_, WM_USER + 1, 0, 0, SMTO_ABORTIFHUNG, kWaitMs, &answer);
    above_after_raise = answer == 1 && display_at_rest() && above(x_dlg, owner_x);
    EndDialog(dlg, IDOK);
    return false;
  });
  alignas(4) uint8_t buf[64] = {};
  auto* tmpl = reinterpret_cast<DLGTEMPLATE*>(buf);
  tmpl->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  tmpl->cx = 160;
  tmpl->cy = 80;
  EXPECT_EQ(DialogBoxIndirectParamA(nullptr, tmpl, owner_, plain_dialog, 0), IDOK);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(above_at_first);
  EXPECT_TRUE(focused);
  EXPECT_EQ(owner_on_display, owner_x) << "the owner on the display is the other process's window";
  EXPECT_TRUE(above_after_raise) << "an owner stays below what it owns";
}

}  // namespace
}  // namespace hbtest
