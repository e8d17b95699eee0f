// Where top-level windows land that the layer places itself (a dialog at
// its template's place or centred, a message box, a window of default
// placement): their whole frame on the work area; and a window a program
// puts off the screen stays there.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <hb_testing.h>

#include "dialog_ids.h"
#include "dialog_test_util.h"

using namespace dtest;

namespace {

std::string rect_text(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}

RECT work_area() {
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

// The whole frame on the area, or, when larger, its top-left corner there.
::testing::AssertionResult on_work_area(HWND window) {
  RECT frame{}, work = work_area();
  GetWindowRect(window, &frame);
  const bool fits_x = frame.right - frame.left <= work.right - work.left;
  const bool fits_y = frame.bottom - frame.top <= work.bottom - work.top;
  const bool inside = frame.left >= work.left && frame.top >= work.top &&
                      (!fits_x || frame.right <= work.right) && (!fits_y || frame.bottom <= work.bottom) &&
                      (fits_x || frame.left == work.left) && (fits_y || frame.top == work.top);
  if (inside) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "frame " << rect_text(frame) << " off the work area " << rect_text(work);
}

LRESULT CALLBACK plain_proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

HWND plain_window(DWORD style, int x, int y, int width, int height, HWND owner = nullptr) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = plain_proc;
  wc.lpszClassName = "HbPlacementWindow";
  RegisterClassA(&wc);
  return CreateWindowExA(0, "HbPlacementWindow", "placed", style, x, y, width, height, owner, nullptr, nullptr,
                         nullptr);
}

// A template of one size and style, without controls.
std::vector<WORD> bare_template(DWORD style, short x, short y, short cx, short cy) {
  std::vector<WORD> words(32, 0);
  auto* t = reinterpret_cast<DLGTEMPLATE*>(words.data());
  t->style = style;
  t->x = x;
  t->y = y;
  t->cx = cx;
  t->cy = cy;
  return words;  // no menu, class or title: the zero words after it
}

struct PlacementTest : ::testing::Test {
  void SetUp() override {
    recording().reset();
    HbSetScreenSize(800, 600);
  }
  void TearDown() override {
    for (HWND w : made) DestroyWindow(w);
    HbSetScreenSize(1280, 1024);
  }
  HWND keep(HWND w) {
    made.push_back(w);
    return w;
  }
  std::vector<HWND> made;
};

// Dialogs the dialog manager places: at the template's (0, 0), centred over
// an owner at the screen's edge or over the screen, larger than the screen.
TEST_F(PlacementTest, DialogsTheLayerPlacesKeepTheirFrameOnTheWorkArea) {
  const DWORD framed = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  struct dialog_case {
    const char* name;
    DWORD style;
    short x, y, cx, cy;
    bool owned_at_edge;
  } const cases[] = {
      {"at the template's origin", framed, 0, 0, 200, 120, false},
      {"centred over an owner at the right and bottom edge", framed | DS_CENTER, 0, 0, 200, 120, true},
      {"at its place beside an owner at the edge", framed, 40, 40, 200, 120, true},
      {"centred on the screen, larger than it", framed | DS_CENTER, 0, 0, 700, 500, false},
      {"larger than the screen", framed, 0, 0, 700, 500, false},
  };
  for (const dialog_case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND owner = c.owned_at_edge ? keep(plain_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 700, 540, 200, 150)) : nullptr;
    std::vector<WORD> words = bare_template(c.style, c.x, c.y, c.cx, c.cy);
    HWND dlg = keep(CreateDialogIndirectParamA(self(), reinterpret_cast<LPCDLGTEMPLATEA>(words.data()), owner,
                                               recording_dialog_proc, 0));
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(on_work_area(dlg));
  }
}

TEST_F(PlacementTest, AMessageBoxOverAnOwnerAtTheEdgeStaysOnTheWorkArea) {
  HWND owner = keep(plain_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 760, 570, 100, 80));
  ::testing::AssertionResult placed = ::testing::AssertionFailure() << "no box";
  modal_script answer([&](HWND box, int) {
    placed = on_work_area(box);
    EndDialog(box, IDOK);
    return FALSE;
  });
  EXPECT_EQ(MessageBoxA(owner, "A question that needs a box of some width.", "Harbelt", MB_OK), IDOK);
  EXPECT_TRUE(placed);
}

// Eight windows of default placement cascade down the area and each stays
// on it, whole.
TEST_F(PlacementTest, DefaultPlacementCascadesWithinTheWorkArea) {
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    HWND w = keep(plain_window(WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0));
    EXPECT_TRUE(on_work_area(w));
    HWND sized = keep(plain_window(WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, 760, 560));
    EXPECT_TRUE(on_work_area(sized));
  }
}

// Off the screen by a program's own hand: created there, or a dialog
// moved there.
TEST_F(PlacementTest, AWindowPutOffTheScreenStaysWhereItIsPut) {
  HWND popup = keep(plain_window(WS_POPUP | WS_CAPTION, -2000, -1500, 300, 200));
  HWND overlapped = keep(plain_window(WS_OVERLAPPEDWINDOW, 900, 700, 300, 200));
  std::vector<WORD> words = bare_template(WS_POPUP | WS_CAPTION, 0, 0, 100, 50);
  HWND dlg = keep(CreateDialogIndirectParamA(self(), reinterpret_cast<LPCDLGTEMPLATEA>(words.data()), nullptr,
                                             recording_dialog_proc, 0));
  ASSERT_NE(dlg, nullptr);
  SetWindowPos(dlg, nullptr, -500, -400, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  const std::pair<HWND, POINT> expected[] = {{popup, {-2000, -1500}}, {overlapped, {900, 700}}, {dlg, {-500, -400}}};
  for (const auto& [window, at] : expected) {
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, at.x);
    EXPECT_EQ(r.top, at.y);
  }
}

}  // namespace
