// The cursor the display shows over a window as SetCursor chooses it, and
// the screen the layer takes from the display.
#include "display_kit.h"
#include "hb_recording.h"

// The X headers come after the test framework's, whose names they would
// take.
#include <X11/Xatom.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>

namespace hbtest {
namespace {

// The defaulted comparison covers size, hot spot and the whole pixel vector, so two cursors are
// equal only when all of these match.
struct cursor_image {
  int width = 0, height = 0, hot_x = 0, hot_y = 0;
  std::vector<uint32_t> argb;
  bool operator==(const cursor_image&) const = default;
};

// The image of the cursor the display shows now.
bool shown_cursor(Display* d, cursor_image* out) {
  int event, error;
  // XFixes wants its version agreed before its other requests, so the extension is looked up and
  // the version exchanged before the image is asked for.
  if (!XFixesQueryExtension(d, &event, &error)) return false;
  int major = 4, minor = 0;
  XFixesQueryVersion(d, &major, &minor);
  XFixesCursorImage* img = XFixesGetCursorImage(d);
  if (!img) return false;
  *out = cursor_image{img->width, img->height, img->xhot, img->yhot, {}};
  size_t n = static_cast<size_t>(img->width) * img->height;
  // XFixes hands each 32-bit ARGB pixel in an unsigned long, which is 64 bits wide on LP64
  // systems; the cast keeps the low 32 bits.
  for (size_t i = 0; i < n; ++i) out->argb.push_back(static_cast<uint32_t>(img->pixels[i]));
  XFree(img);
  return true;
}

class pointer : public presented {
 protected:
  void SetUp() override {
    presented::SetUp();
    top_ = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 0, "pointer", 100, 100, 300, 200);
    settle();
    x_ = x_window(top_);
    ASSERT_NE(x_, 0u);
    // The pointer goes over the window.
    XWarpPointer(x(), None, x_, 0, 0, 0, 0, 40, 40);
    settle();
  }
  // The image the display gives a font cursor, over a window of the test's own.
  cursor_image font_cursor(unsigned shape) {
    // At 600,600 this window lies clear of the fixture's, which spans 100,100 to 400,300, so the
    // pointer over it shows the font cursor defined here.
    Window own = XCreateSimpleWindow(x(), DefaultRootWindow(x()), 600, 600, 50, 50, 0, 0, 0);
    XMapRaised(x(), own);
    Cursor c = XCreateFontCursor(x(), shape);
    XDefineCursor(x(), own, c);
    XWarpPointer(x(), None, own, 0, 0, 0, 0, 10, 10);
    XSync(x(), False);
    cursor_image image;
    shown_cursor(x(), &image);
    XDestroyWindow(x(), own);
    XFreeCursor(x(), c);
    // The pointer goes back over the fixture's window, where the caller's SetCursor is to show.
    XWarpPointer(x(), None, x_, 0, 0, 0, 0, 40, 40);
    settle();
    return image;
  }
  HWND top_ = nullptr;
  Window x_ = 0;
};

// Pairs a system cursor with the X font shape whose image it must match; the name becomes the
// test's suffix.
struct cursor_case {
  const char* name;
  LPCSTR id;
  unsigned shape;
};

class standard_cursors : public pointer, public ::testing::WithParamInterface<cursor_case> {};

TEST_P(standard_cursors, set_cursor_changes_the_cursor_over_the_window) {
  const cursor_case& c = GetParam();
  // The expected image is taken before SetCursor, because font_cursor moves the pointer to another
  // window and back.
  cursor_image expected = font_cursor(c.shape), shown;
  SetCursor(LoadCursorA(nullptr, c.id));
  settle();
  ASSERT_TRUE(shown_cursor(x(), &shown));
  EXPECT_TRUE(shown == expected);
}

INSTANTIATE_TEST_SUITE_P(pointer, standard_cursors,
                         ::testing::Values(cursor_case{"arrow", IDC_ARROW, XC_left_ptr},
                                           cursor_case{"ibeam", IDC_IBEAM, XC_xterm},
                                           cursor_case{"wait", IDC_WAIT, XC_watch},
                                           cursor_case{"size_we", IDC_SIZEWE, XC_sb_h_double_arrow},
                                           cursor_case{"size_ns", IDC_SIZENS, XC_sb_v_double_arrow},
                                           cursor_case{"help", IDC_HELP, XC_question_arrow},
                                           cursor_case{"hand", IDC_HAND, XC_hand2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(pointer, a_module_cursor_shows_its_image_and_mask) {
  SetCursor(LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1)));
  settle();
  cursor_image shown;
  ASSERT_TRUE(shown_cursor(x(), &shown));
  ICONINFO ii{};
  // GetIconInfo makes new bitmaps that the caller must delete; only the hot spot is needed from
  // it.
  ASSERT_TRUE(GetIconInfo(LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1)), &ii));
  DeleteObject(ii.hbmColor);
  DeleteObject(ii.hbmMask);
  EXPECT_EQ(shown.hot_x, static_cast<int>(ii.xHotspot));
  EXPECT_EQ(shown.hot_y, static_cast<int>(ii.yHotspot));
  // The display's picture of it, transparent pixels shown magenta.
  picture p(shown.width, shown.height);
  for (int y = 0; y < shown.height; ++y)
    for (int x = 0; x < shown.width; ++x) {
      // Pixels lie row by row: in an image 32 wide, x 5 and y 2 give index 69.
      uint32_t v = shown.argb[static_cast<size_t>(y) * shown.width + x];
      // The top byte is alpha, and below 0x80 counts as transparent. 0xFF102030 becomes RGB(0x10,
      // 0x20, 0x30), while 0x00000000 becomes magenta.
      p.set_pixel(x, y, (v >> 24) < 0x80 ? RGB(255, 0, 255) : RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF));
    }
  EXPECT_TRUE(matches_picture(p, "module_cursor"));
}

class big_screen : public presented {
 protected:
  // The size is set first so that it is in place when the base class sets up.
  void SetUp() override {
    screen_width_ = 1600;
    screen_height_ = 1000;
    presented::SetUp();
  }
};

TEST_F(big_screen, the_screen_size_follows_the_display) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1600);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1000);
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  // With no panel announced yet, the work area reaches the screen's right and bottom edges.
  EXPECT_EQ(work.right, 1600);
  EXPECT_EQ(work.bottom, 1000);
  // A window manager's panel takes the top of the screen.
  long area[4] = {0, 32, 1600, 968};
  // Format 32 data is passed to Xlib as an array of long, whatever the width of long. The four
  // values are left, top, width and height, so the bottom edge expected below is 32 + 968 = 1000.
  XChangeProperty(x(), DefaultRootWindow(x()), atom("_NET_WORKAREA"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(area), 4);
  settle();
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(work.top, 32);
  EXPECT_EQ(work.bottom, 1000);
  // The panel narrows the work area only; the screen keeps its full height.
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1000);
}

}  // namespace
}  // namespace hbtest
