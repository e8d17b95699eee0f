// The library as a whole: panebar.dll's start and end, the trace log's
// rotation, the shared style object, the bar's background and a picture of
// a bar built like the browser bar.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <hb_pictures.h>

#include "bar_fixture.h"
#include "hb_waits.h"
#include "base/trace_log.h"
#include "style/explorer_bar_info.h"

namespace {

using pbtest::bar_test;

// The DLL is looked for in the directory that HB_OUT_DIR names, or in the current one if it is not
// set. The caller owns the handle and frees it.
HMODULE load_panebar() {
  const char* out = std::getenv("HB_OUT_DIR");
  return LoadLibraryA((std::string(out ? out : ".") + "/panebar.dll").c_str());
}

// A file that can't be opened gives an empty string, so a missing file fails the comparison with
// the expected text. Binary mode keeps the line ends as written.
std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(PanebarDll, RegistersTheClassAndEndsItsWindowsAtDetach) {
  HMODULE dll = load_panebar();
  ASSERT_NE(dll, nullptr);
  WNDCLASSA wc{};
  ASSERT_TRUE(GetClassInfoA(dll, "quellor_xppane", &wc));
  // CS_GLOBALCLASS makes the class usable from other modules, which is why the window below can be
  // created without an instance handle.
  EXPECT_EQ(wc.style, static_cast<UINT>(CS_GLOBALCLASS | CS_DBLCLKS));
  // With no class brush the system erases nothing, and the bar has to paint its whole background
  // itself.
  EXPECT_EQ(wc.hbrBackground, nullptr);
  HWND bar = CreateWindowExA(0, "quellor_xppane", "", WS_VISIBLE | WS_VSCROLL, 0, 0, 200, 300,
                             nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(bar, nullptr);
  panebar_pane_info info{PANE_INFO_TYPE, 1, nullptr, 0, 0, 0, 0};
  EXPECT_NE(SendMessageA(bar, PANEBAR_INSERT_PANE, 0, reinterpret_cast<LPARAM>(&info)), 0);
  EXPECT_EQ(SendMessageA(bar, PANEBAR_GET_PANE_COUNT, 0, 0), 1);
  // The window outlives no part of the library: it ends with it.
  FreeLibrary(dll);
  EXPECT_FALSE(IsWindow(bar));
  // The module is gone by now; its handle serves only as a value to look the class up with.
  EXPECT_FALSE(GetClassInfoA(dll, "quellor_xppane", &wc));
}

TEST(PanebarDll, TraceFlagTwoRotatesTheLogAtEachLoad) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  // The flag has to be in the registry before the DLL is loaded, since the rotation is expected
  // from the load itself.
  const DWORD flags = 2;
  RegSetValueExA(key, "EnableQWINLog", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&flags), sizeof flags);
  RegCloseKey(key);
  char path[MAX_PATH], rotated[MAX_PATH];
  make_log_file_path("panebar.log", path, sizeof path);
  make_rotated_path(path, rotated, sizeof rotated);
  // The second round finds the rotated file of the first already there, so it shows that a
  // rotation replaces the older file and doesn't fail on it.
  for (const char* run : {"first run\n", "second run\n"}) {
    {
      // The inner block closes the stream, so the text is on disk and the file is free to be moved
      // before the DLL loads.
      std::ofstream log(path, std::ios::binary);
      log << run;
    }
    HMODULE dll = load_panebar();
    ASSERT_NE(dll, nullptr);
    FreeLibrary(dll);
    EXPECT_EQ(read_file(rotated), run);
    // The log was moved, not copied, and a load and unload with this flag leaves no new one
    // behind.
    EXPECT_EQ(GetFileAttributesA(path), INVALID_FILE_ATTRIBUTES);
  }
}

// A window can be destroyed only by the thread that created it, so a detach on this thread has to
// end its own bar and leave the other thread's alone.
TEST_F(bar_test, DetachLeavesTheBarsOfOtherThreadsToThem) {
  HWND other = nullptr;
  HANDLE made = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE finish = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // The thread writes the handle before it signals the first event, and this thread reads it only
  // after waiting for that event. The lambda holds references to locals, so the thread is joined
  // before they go.
  std::thread owner([&] {
    other = CreateWindowExA(0, PANEBAR_CLASS, "", WS_VSCROLL, 0, 0, 200, 300, nullptr, nullptr,
                            nullptr, nullptr);
    SetEvent(made);
    EXPECT_TRUE(hbtest::wait_signalled(finish, hbtest::kWaitMs, "the test's detach"));
    DestroyWindow(other);
  });
  ASSERT_TRUE(hbtest::wait_signalled(made, hbtest::kWaitMs, "the other thread's bar"));
  make_bar();
  const WPARAM pane = insert(1);
  ASSERT_NE(pane, 0u);
  // TearDown detaches once more after this, so a second detach must do no harm.
  panebar_detach();
  EXPECT_FALSE(IsWindow(bar));  // this thread's bar ended through its window
  EXPECT_TRUE(IsWindow(other));
  EXPECT_EQ(current_container(), nullptr);
  // The other bar may go only now, after the checks that it outlived the detach.
  SetEvent(finish);
  owner.join();
  EXPECT_FALSE(IsWindow(other));
  CloseHandle(made);
  CloseHandle(finish);
}

TEST_F(bar_test, TwoBarsShareOneStyleObject) {
  make_bar();
  HWND first = bar;
  panebar_cont* first_cont = cont();
  // The fixture's handle now means the second bar, and the current container has moved on to it as
  // well.
  bar = CreateWindowExA(0, PANEBAR_CLASS, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 200, 400,
                        parent, nullptr, nullptr, nullptr);
  ASSERT_NE(cont(), first_cont);
  // A marker colour that the theme change has to overwrite. The message goes to the first bar
  // alone, yet the style object it renews serves both.
  ExplorerBarInfo::current->bar_style.fill_end = style_colour::from(RGB(1, 2, 3));
  SendMessageA(first, WM_THEMECHANGED, 0, 0);
  ASSERT_NE(ExplorerBarInfo::current, nullptr);
  const COLORREF end = ExplorerBarInfo::current->bar_style.fill_end.colorref();
  EXPECT_NE(end, RGB(1, 2, 3));
  hbtest::repaint(bar);
  // The second bar got no theme message and still paints the new colour. At x = 0 the background
  // shows its end colour, and y = 300 is clear of any pane.
  EXPECT_EQ(hbtest::pixel(bar, 0, 300), end);
}

// The built-in look has one colour at both ends: the test sets two.
void two_colour_bar() {
  // The style object must exist by now, so this is called after make_bar. Red and blue run in
  // opposite directions and green stays at 100, so a swapped start and end would show.
  ExplorerBarInfo::current->bar_style.fill_start = style_colour::from(RGB(200, 100, 0));
  ExplorerBarInfo::current->bar_style.fill_end = style_colour::from(RGB(0, 100, 200));
}

TEST_F(bar_test, TheBackgroundRunsFromEndToStart) {
  make_bar();
  two_colour_bar();
  const style_colour start = ExplorerBarInfo::current->bar_style.fill_start;
  const style_colour end = ExplorerBarInfo::current->bar_style.fill_end;
  hbtest::repaint(bar);
  RECT client{};
  GetClientRect(bar, &client);
  const int w = client.right;
  for (int x : {0, w / 2, w - 1}) {
    SCOPED_TRACE(x);
    // With a width of 200, x = 0 gives the end colour (0, 100, 200), x = 100 gives (100, 100, 100)
    // and x = 199 gives (199, 100, 1). The start colour itself would fall one pixel past the right
    // edge.
    const COLORREF expected = RGB(end.red + (start.red - end.red) * x / w,
                                  end.green + (start.green - end.green) * x / w,
                                  end.blue + (start.blue - end.blue) * x / w);
    EXPECT_EQ(hbtest::pixel(bar, x, 300), expected);
  }
}

TEST_F(bar_test, AnEightBitScreenGetsOneFlatColour) {
  HbGdiSetScreenProfile(8, 96);
  make_bar();
  two_colour_bar();
  hbtest::repaint(bar);
  const COLORREF left = hbtest::pixel(bar, 0, 300);
  EXPECT_EQ(hbtest::pixel(bar, 190, 300), left);
  // This is the end colour, which a gradient would show at x = 0; the flat colour has to be a
  // different one.
  EXPECT_NE(left, RGB(0, 100, 200));
}

LRESULT CALLBACK hosted_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Both messages draw the same content. WM_PRINTCLIENT brings its device context in wParam, while
  // WM_PAINT needs BeginPaint and EndPaint, or the area would stay invalid and be asked for again.
  if (message == WM_PRINTCLIENT || message == WM_PAINT) {
    PAINTSTRUCT ps{};
    HDC dc = message == WM_PAINT ? BeginPaint(hwnd, &ps) : reinterpret_cast<HDC>(wparam);
    RECT r{};
    GetClientRect(hwnd, &r);
    HBRUSH brush = CreateSolidBrush(RGB(250, 235, 180));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, "Hosted window", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (message == WM_PAINT) EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

// A child of the bar for a window pane.
HWND make_hosted(HWND bar) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = hosted_proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "panebar_test_hosted";
  // When a second test registers the class again the call fails, which does no harm, as the class
  // is already there.
  RegisterClassA(&wc);
  // The child starts hidden and 10 x 10; showing and placing it is left to the pane that takes it
  // over.
  return CreateWindowExA(0, wc.lpszClassName, "", WS_CHILD, 0, 0, 10, 10, bar, nullptr,
                         wc.hInstance, nullptr);
}

TEST_F(bar_test, PictureOfABarLikeTheBrowserBar) {
  make_bar(200, 400);
  const WPARAM active = insert(1, "Active content", 0);
  add_button(active, 1, "Allow scripts on this site");
  add_button(active, 2, "Block pop-up windows");
  const WPARAM tools = insert(1, "Tools", 0);
  add_button(tools, 3, "Options");
  HWND hosted = make_hosted(bar);
  const WPARAM window_pane = insert(3, "Statistics", 0, 76);
  send(PANEBAR_SET_PANE_WINDOW, window_pane, reinterpret_cast<LPARAM>(hosted));
  // The picture is compared only once the panes have come to rest, so that it doesn't depend on a
  // step of the slide.
  run_animation();
  EXPECT_TRUE(hbtest::matches_reference(parent, "browser_like_bar"));
}

// The browser bar's three panes in a bar that fits them only once the first
// collapses, above a hosted window that stays visible while it slides: the
// column widens as the scroll bar goes, and every part shows what it paints,
// during the slide and after it.
TEST_F(bar_test, ACollapsingPaneLeavesNothingUnpainted) {
  make_bar(200, 240);
  const WPARAM ads = insert(1, "Ads", 0, 150);
  for (int id = 1; id <= 4; ++id) add_button(ads, id, "Block ads");
  HWND hosted = make_hosted(bar);
  const WPARAM trash = insert(3, "Trashcan", 0, 76);
  send(PANEBAR_SET_PANE_WINDOW, trash, reinterpret_cast<LPARAM>(hosted));
  // This option keeps the hosted window visible during a slide, so its moving area is part of what
  // the pictures check.
  send(PANEBAR_SET_PANE_WINDOW_OPTION, trash, 1);
  const WPARAM active = insert(1, "Active Content", 0, 150);
  add_button(active, 5, "Block scripts");
  run_animation();
  // Everything is painted once beforehand, so a gap in the later pictures can come only from the
  // collapse.
  hbtest::repaint(parent);

  panebar_pane_info collapse{};
  collapse.mask = PANE_INFO_TYPE | PANE_INFO_STATE;
  collapse.type = 1;
  collapse.state = 2;
  send_ptr(PANEBAR_SET_PANE_INFO, ads, &collapse);
  HbPumpMessages();
  // The column fits after five steps: the scroll bar goes and the panes
  // widen while the first one still slides.
  for (int tick = 0; cont()->animating && tick < 500; ++tick) {
    HbClockAdvance(10);
    HbPumpMessages();
    // The eighth step lies after the scroll bar has gone and before the slide ends; the two checks
    // make sure that the picture catches just that state.
    if (tick == 7) {
      ASSERT_EQ(cont()->scroll_max, 0);
      ASSERT_EQ(cont()->animating, 1);
      EXPECT_TRUE(hbtest::picture_matches_reference(hbtest::picture_of(parent), "collapsing_bar"));
    }
  }
  EXPECT_EQ(cont()->animating, 0);
  // No repaint is requested before either picture, as that would cover up an area the bar had
  // failed to paint.
  EXPECT_TRUE(hbtest::picture_matches_reference(hbtest::picture_of(parent), "collapsed_bar"));
}

}  // namespace
