// The frame window: its menu and tags, bars and panes laid out, the splitter, Ctrl+Tab, parts shown
// and hidden, saved state, pictures.
#include <gtest/gtest.h>

#include "app/viewer_main.h"
#include "call_log.h"
#include "frame/viewer_strings.h"
#include "frame_fixture.h"
#include "hb_input.h"
#include "hb_pictures.h"
#include "hb_test.h"
#include "res/resource_ids.h"

namespace viewertest {
namespace {

using Frame = FrameTest;

int client_width(HWND w) {
  RECT r{};
  GetClientRect(w, &r);
  return r.right;
}

TEST_F(Frame, MenuPopupsCarryTheirPositionTags) {
  use_recording();
  create_frame();
  HMENU menu = GetMenu(frame->window);
  ASSERT_EQ(menu, frame->base_menu());
  ASSERT_EQ(GetMenuItemCount(menu), 4);
  for (int i = 0; i < 4; ++i) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA;
    // Looks the entries up by position (TRUE), as popups have no command id of their own to ask
    // by. The tags expected are 100 to 103 from left to right.
    ASSERT_TRUE(GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info));
    EXPECT_EQ(info.dwItemData, static_cast<ULONG_PTR>(100 + i));
  }
}

TEST_F(Frame, ToolbarButtonsCarryTheirIconsAndTheTreeAnswers1725) {
  use_recording();
  create_frame();
  struct row {
    int command;
    LPARAM data;
  } rows[] = {{ID_BACK, 1},   {ID_FORWARD, 2},  {ID_UP_LEVEL, 3},    {ID_SHOW_CONSOLE, 4},
              {ID_EXPORT, 5}, {ID_LIVE_LOG, 6}, {ID_CONTEXT_HELP, 7}};
  EXPECT_EQ(SendMessageA(frame->toolbar(), TB_BUTTONCOUNT, 0, 0), 9);
  for (const row& r : rows) {
    TBBUTTONINFOA info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_LPARAM;
    // The call returns the button's index, or -1 when the toolbar has no such command, so 0 and
    // above means found.
    ASSERT_GE(SendMessageA(frame->toolbar(), TB_GETBUTTONINFOA, r.command,
                           reinterpret_cast<LPARAM>(&info)),
              0);
    EXPECT_EQ(info.lParam, r.data) << r.command;
  }
  // The console tree button is checked while the tree pane shows.
  EXPECT_TRUE(SendMessageA(frame->toolbar(), TB_GETSTATE, ID_SHOW_CONSOLE, 0) & TBSTATE_CHECKED);
  // WM_USER is 1024, so the message is 1725, and the tree answers with the same number.
  EXPECT_EQ(SendMessageA(frame->console_tree(), WM_USER + 701, 0, 0), WM_USER + 701);
}

TEST_F(Frame, CtrlShiftDGoesToTheDumpModuleAndNoFurther) {
  use_recording();
  create_frame();
  hbtest::write_file(hb::host::root_file("dump.log"), "");
  HMODULE dump = LoadLibraryA((hbtest::out_dir() + "/dump.dll").c_str());
  ASSERT_NE(dump, nullptr);
  HbInputKey(VK_CONTROL, TRUE);
  HbInputKey(VK_SHIFT, TRUE);
  hbtest::pump();
  PostMessageA(frame->console_tree(), WM_KEYDOWN, 'D', 0);
  PostMessageA(frame->console_tree(), WM_KEYDOWN, 'E', 0);
  // WM_QUIT is handed out only once the queue has no other posted messages, so the loop handles
  // both D and E before it returns.
  PostQuitMessage(0);
  run_message_loop(*frame);
  HbInputKey(VK_SHIFT, FALSE);
  HbInputKey(VK_CONTROL, FALSE);
  hbtest::pump();
  const std::string log = hbtest::read_file(hb::host::root_file("dump.log"));
  EXPECT_NE(log.find("hook_options 0"), std::string::npos) << log;
  EXPECT_EQ(log.find("hook_options 0"), log.rfind("hook_options 0"));  // the 'E' went its way
  FreeLibrary(dump);
}

TEST_F(Frame, StatusBarPartsFollowTheWidthAndTheSplitterFillsTheRest) {
  use_recording();
  create_frame(900, 600);
  RECT client{};
  GetClientRect(frame->window, &client);
  int parts[3] = {};
  ASSERT_EQ(SendMessageA(frame->status_bar(), SB_GETPARTS, 3, reinterpret_cast<LPARAM>(parts)), 3);
  // The edges are measured from the right: the last two parts keep 230 and 150 pixels, and the
  // first takes the rest.
  EXPECT_EQ(parts[0], client.right - 380);
  EXPECT_EQ(parts[1], client.right - 150);
  EXPECT_EQ(parts[2], client.right);
  RECT rebar{}, splitter{}, status{};
  GetWindowRect(frame->rebar(), &rebar);
  GetWindowRect(frame->splitter().window, &splitter);
  GetWindowRect(frame->status_bar(), &status);
  EXPECT_EQ(splitter.top, rebar.bottom);
  EXPECT_EQ(splitter.bottom, status.top);
  // The status bar hidden: the splitter reaches the bottom.
  SendMessageA(frame->window, frame_message::show_status_bar, 0, 0);
  GetWindowRect(frame->splitter().window, &splitter);
  // Compared as heights, because client is in the frame's own coordinates and the other rectangles
  // are in screen coordinates.
  EXPECT_EQ(splitter.bottom - splitter.top, client.bottom - (rebar.bottom - rebar.top));
  EXPECT_FALSE(IsWindowVisible(frame->status_bar()));
  // The toolbar hidden: the splitter starts at the top.
  EXPECT_EQ(SendMessageA(frame->window, frame_message::show_toolbar, 0, 0), 1);
  POINT origin{0, 0};
  // Turns the splitter's upper left corner into the frame's client coordinates, where 0 is the top
  // edge of the client area.
  MapWindowPoints(frame->splitter().window, frame->window, &origin, 1);
  EXPECT_EQ(origin.y, 0);
}

TEST_F(Frame, SplitterTakesOnlyPositionsAwayFromItsEdges) {
  use_recording();
  create_frame();
  splitter_wnd& splitter = frame->splitter();
  const int width = client_width(splitter.window);
  // A position must satisfy 10 < x < width - 10, so 10 and width - 10 are refused and their inner
  // neighbours taken. A refused position leaves the bar as it was. The row with 200 comes last
  // because the checks after the loop build on a bar at 200.
  struct row {
    int x;
    bool taken;
  } rows[] = {{10, false}, {11, true}, {width - 10, false}, {width - 11, true}, {200, true}};
  for (const row& r : rows) {
    const int before = splitter.bar_position();
    EXPECT_EQ(splitter.set_bar_position(r.x), r.taken) << r.x;
    EXPECT_EQ(splitter.bar_position(), r.taken ? r.x : before) << r.x;
  }
  RECT tab{};
  GetWindowRect(frame->tabs().window, &tab);
  EXPECT_EQ(tab.right - tab.left, 200);
  // A drag on the bar moves it by the mouse's way; past the edge it stays.
  hbtest::drag(splitter.window, POINT{203, 100}, POINT{253, 100});
  EXPECT_EQ(splitter.bar_position(), 250);
  // Past the edge a move is refused: the bar stays where the drag's middle step put it.
  hbtest::drag(splitter.window, POINT{253, 100}, POINT{2, 100});
  EXPECT_EQ(splitter.bar_position(), 250 + (127 - 253));
  // The left pane hidden: no bar, the view side from x = 0.
  SendMessageA(frame->window, frame_message::show_tree, 0, 0);
  RECT bar = splitter.bar_rect();
  EXPECT_TRUE(IsRectEmpty(&bar));
  RECT view{}, whole{};
  GetWindowRect(frame->data_view_window(), &view);
  GetWindowRect(splitter.window, &whole);
  EXPECT_EQ(view.left, whole.left);
}

TEST_F(Frame, CtrlTabSwitchesThePagesAndTabAloneDoesNot) {
  use_recording();
  create_frame();
  HWND tabs = frame->tabs().window;
  // Built by hand and given straight to the filter, so nothing is dispatched and only the state of
  // the Ctrl key differs between the two attempts.
  MSG tab{frame->console_tree(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_FALSE(frame->tabs().filter_key(&tab));
  EXPECT_EQ(TabCtrl_GetCurSel(tabs), 0);
  // The press reaches the thread before the Tab does, as it would in the loop.
  HbInputKey(VK_CONTROL, TRUE);
  hbtest::pump();
  EXPECT_TRUE(frame->pre_translate(&tab));
  EXPECT_EQ(TabCtrl_GetCurSel(tabs), 1);
  EXPECT_TRUE(IsWindowVisible(frame->favorites_tree()));
  EXPECT_FALSE(IsWindowVisible(frame->console_tree()));
  MSG back{frame->favorites_tree(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_TRUE(frame->pre_translate(&back));
  EXPECT_EQ(TabCtrl_GetCurSel(tabs), 0);
  HbInputKey(VK_CONTROL, FALSE);
  hbtest::pump();
}

TEST_F(Frame, AClickOnATabShowsItsPage) {
  use_recording();
  create_frame();
  HWND tabs = frame->tabs().window;
  RECT second{};
  ASSERT_TRUE(TabCtrl_GetItemRect(tabs, 1, &second));
  hbtest::click(tabs, POINT{(second.left + second.right) / 2, (second.top + second.bottom) / 2});
  EXPECT_EQ(TabCtrl_GetCurSel(tabs), 1);
  EXPECT_EQ(frame->tabs().current_page(), frame->favorites_tree());
  EXPECT_TRUE(IsWindowVisible(frame->favorites_tree()));
  EXPECT_FALSE(IsWindowVisible(frame->console_tree()));
  EXPECT_EQ(GetFocus(), frame->favorites_tree());
}

TEST_F(Frame, TheCursorOverTheBarIsTheSizeCursor) {
  use_recording();
  create_frame();
  HWND splitter = frame->splitter().window;
  // LoadCursorA returns the same shared handle for a system cursor each time, so handles can be
  // compared. x = 203 lies on the bar where a new frame puts it; with the tree hidden there is no
  // bar, so even x = 3 shows another cursor.
  hbtest::move_mouse(splitter, POINT{203, 50});
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_SIZEWE));
  SendMessageA(frame->window, frame_message::show_tree, 0, 0);
  hbtest::move_mouse(splitter, POINT{3, 50});
  EXPECT_NE(GetCursor(), LoadCursorA(nullptr, IDC_SIZEWE));
}

TEST_F(Frame, ShiftF1IsConsumedOutsideALabelEdit) {
  use_recording();
  create_frame();
  HbInputKey(VK_SHIFT, TRUE);
  MSG f1{frame->console_tree(), WM_KEYDOWN, VK_F1, 0, 0, {}};
  EXPECT_TRUE(frame->pre_translate(&f1));
  HbInputKey(VK_SHIFT, FALSE);
  hbtest::pump();
}

TEST_F(Frame, StateAndTreeExpandRoundTrip) {
  use_recording();
  // The settings must be in the file before create_frame, which reads them. Recorded Logs has no
  // TreeExpand entry here and comes up expanded, while the "n" for RecAlerts collapses Alerts.
  WritePrivateProfileStringA("State", "Position", "20, 30, 700, 500, 0",
                             (folder + "hb_viewer.ini").c_str());
  WritePrivateProfileStringA("State", "ShowToolbar", "0", (folder + "hb_viewer.ini").c_str());
  WritePrivateProfileStringA("TreeExpand", "RecAlerts", "n", (folder + "hb_viewer.ini").c_str());
  create_frame();
  EXPECT_FALSE(IsWindowVisible(frame->rebar()));
  EXPECT_TRUE(is_item_expanded(frame->console_tree(), item("Recorded Logs")));
  EXPECT_FALSE(is_item_expanded(frame->console_tree(), item("Alerts")));
  ASSERT_TRUE(frame->splitter().set_bar_position(150));
  SendMessageA(frame->window, frame_message::show_description, 0, 0);
  select(item("Connections"));
  frame->open_view();
  (void)TreeView_Expand(frame->console_tree(), item("Alerts"), TVE_EXPAND);
  (void)TreeView_Expand(frame->console_tree(), item("Recorded Logs"), TVE_COLLAPSE);
  // Destroying the frame writes the state, so the values can be checked only after this.
  destroy_frame();
  EXPECT_EQ(ini_value("State", "SlitterWidth"), "150");
  EXPECT_EQ(ini_value("State", "ActiveItem"), "RecConnections");
  // A key that was in the file keeps its way of writing: ShowToolbar stays "0" and RecAlerts turns
  // from "n" to "y". Keys that are new get "yes" or "no".
  EXPECT_EQ(ini_value("State", "ShowToolbar"), "0");
  EXPECT_EQ(ini_value("State", "DescriptionBar"), "no");
  EXPECT_EQ(ini_value("State", "ShowTree"), "yes");
  EXPECT_EQ(ini_value("TreeExpand", "RecMain"), "no");
  EXPECT_EQ(ini_value("TreeExpand", "RecAlerts"), "y");
  EXPECT_EQ(ini_value("TreeExpand", "RecOld"), "no");
  create_frame();
  EXPECT_EQ(frame->splitter().bar_position(), 150);
  EXPECT_FALSE(frame->splitter().is_caption_shown());
  EXPECT_TRUE(is_item_expanded(frame->console_tree(), item("Alerts")));
  EXPECT_EQ(TreeView_GetSelection(frame->console_tree()), item("Connections"));
}

TEST_F(Frame, PictureOfTheFrameWithAnOpenView) {
  use_recording();
  create_frame(640, 420);
  select(item("Connections"));
  frame->open_view();
  frame->update_toolbar_states();  // what the timer's first tick sets
  hbtest::pump();
  EXPECT_TRUE(hbtest::matches_reference(frame->window, "frame_recording_view"));
}

TEST_F(Frame, HbLogNodeOpensItsViewInTheDataViewAndTheFrameEndsCleanly) {
  use_hb_log();
  create_frame();
  ASSERT_EQ(frame->plugins().size(), 1u);
  EXPECT_TRUE(frame->apply_command_line("/entry:\"Main\""));
  ASSERT_NE(frame->view_window(), nullptr);
  EXPECT_EQ(GetParent(frame->view_window()), frame->data_view_window());
  EXPECT_EQ(frame->node_key(frame->open_item()), "Main");
  // Ends the frame here with the plug-in's view still open, so the shutdown is part of the test.
  // TearDown then finds no frame and has only the program to release.
  destroy_frame();
}

TEST_F(Frame, PictureOfTheFrameOverHbLog) {
  use_hb_log();
  create_frame(640, 420);
  (void)TreeView_Expand(frame->console_tree(), TreeView_GetRoot(frame->console_tree()), TVE_EXPAND);
  // The root's view opens, as the timer opens the selected node's; the
  // description bar above it names the node.
  select(TreeView_GetRoot(frame->console_tree()));
  frame->open_view();
  frame->update_toolbar_states();  // what the timer's first tick sets
  hbtest::pump();
  char description[64] = {};
  GetWindowTextA(GetDlgItem(frame->splitter().window, 1007), description, sizeof description);
  EXPECT_STREQ(description, "Firewall Logs");
  EXPECT_TRUE(hbtest::matches_reference(frame->window, "frame_hb_log_tree"));
}

}  // namespace
}  // namespace viewertest

namespace viewertest {
namespace {

// A 16 x 16 icon: blue with the given alpha, its mask black on the left half, white on the right.
HICON half_masked_icon(BYTE alpha) {
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 16, 16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP colour = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* p = static_cast<BYTE*>(bits);
  // Each pixel is four bytes, blue, green, red and alpha, so bytes 0 and 3 are set. Every row is
  // alike, so it makes no difference that the bitmap is stored bottom up.
  for (int i = 0; i < 16 * 16; ++i) p[i * 4] = 255, p[i * 4 + 3] = alpha;
  WORD rows[16];
  for (WORD& row : rows) row = 0xFF00;  // bytes 00 FF: left black, right white
  HBITMAP mask = CreateBitmap(16, 16, 1, 1, rows);
  ICONINFO icon{TRUE, 0, 0, mask, colour};
  HICON made = CreateIconIndirect(&icon);
  // CreateIconIndirect copies both bitmaps, so they are deleted here. The icon belongs to the
  // caller, who frees it with DestroyIcon.
  DeleteObject(colour);
  DeleteObject(mask);
  return made;
}

TEST(AlphaIcons, AlphaComesFromTheMaskWhenTheIconHasNoneOrTheScreenFewColours) {
  // A black mask bit means opaque and a white one transparent. So with alpha 0, or on an 8-bit
  // screen, the left half must get 255 and the right half 0, while alpha 128 on a 32-bit screen
  // passes through unchanged on both sides.
  struct row {
    BYTE alpha;
    int screen_bits;
    BYTE left, right;
  } rows[] = {{0, 32, 255, 0}, {128, 32, 128, 128}, {128, 8, 255, 0}};
  for (const row& r : rows) {
    HbGdiSetScreenProfile(r.screen_bits, 96);
    auto list = alpha_image_list::create(16, 16, 1, 1);
    HICON icon = half_masked_icon(r.alpha);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(add_icon(*list, icon), 0);
    EXPECT_EQ(add_icon(*list, icon), 1);  // the list grows by its step
    EXPECT_EQ(list->count, 2);
    const BYTE* image = list->image(1);
    // Row 5, column 2 is in the left half: byte (5 * 16 + 2) * 4 + 3 = 331. Column 12, in the
    // right half, gives 371.
    EXPECT_EQ(image[(5 * 16 + 2) * 4 + 3], r.left) << int(r.alpha) << " " << r.screen_bits;
    EXPECT_EQ(image[(5 * 16 + 12) * 4 + 3], r.right) << int(r.alpha) << " " << r.screen_bits;
    // 255 even for alpha 128: the blue byte is not multiplied by the alpha.
    EXPECT_EQ(image[(5 * 16 + 2) * 4], 255);  // the colour stays
    DestroyIcon(icon);
  }
  // The screen profile outlasts the loop, whose last row left it at 8 bits, so it is set back for
  // the tests that follow.
  HbGdiSetScreenProfile(32, 96);
}

}  // namespace
}  // namespace viewertest
