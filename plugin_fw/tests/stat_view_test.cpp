// The statistics pane in a host window: layout, button widths, the list's
// texts and column widths, the preset menu and the viewer's command lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/module_path.h"
#include "hb_input.h"
#include "hb_pictures.h"
#include "plugin_fw/util/framework_paths.h"
#include "stat_test_kit.h"
#include "ui_host.h"

namespace {

using stattest::fake_host;
using stattest::set_date;
using stattest::test_view;

// Puts the statistics pane into a real host window and checks what a user would see and set off.
// Captions and counters are mostly prepared first, then show creates the pane, and the tests
// measure its children, read the list's cells or click its buttons. A fake host collects the
// programs the pane wants started, and a replaced menu handler makes the choice in the preset
// menu. Date and clock are fixed in SetUp, so counts and menu timing do not depend on the real
// time.
RECT rect_in(HWND parent, HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Measures without drawing, since DT_CALCRECT only fills the rectangle. The width checks hold only
// as long as the buttons' captions are measured with this same stock font.
int text_width(const char* text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  RECT r{0, 0, 0, 0};
  DrawTextA(dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return r.right - r.left;
}

class StatView : public ::testing::Test {
 protected:
  void SetUp() override {
    HbTestReset(HB_RESET_INPUT);
    // The menu button ignores a click within 50 ms of a menu closing.
    HbClockSetVirtual(TRUE);
    // A fixed Tuesday, so that moving to the 11th changes the day but stays in the same week.
    set_date(2026, 3, 10);
  }
  // The menu handler is given the address of a test's local variable, so it must not stay
  // installed after the test.
  void TearDown() override {
    HbSetTrackPopupMenuHandler(nullptr, nullptr);
    HbSetSystemTime(nullptr);
    HbClockSetVirtual(FALSE);
  }
  // Shows the pane over the host's client area.
  void show(test_view& view) {
    plugin_window_create_info info;
    info.parent = host.window;
    info.host_node_id = 77;
    GetClientRect(host.window, &info.position);
    HWND pane = nullptr;
    ASSERT_TRUE(view.create_window(&info, &pane));
    ASSERT_EQ(pane, view.window);
  }
  // Asks the list control itself, so the result is the text it holds and not the view's counters.
  // Texts are cut to 63 characters.
  std::string cell(test_view& view, int row, int column) {
    char text[64] = {};
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(view.list_window, LVM_GETITEMTEXTA, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&item));
    return text;
  }

  // The views are locals of the test bodies and so are gone before the host window and the fake
  // host they point to.
  ui_host host;
  fake_host core;
};

TEST_F(StatView, ThePaneIsAControlParentChildWithItsBandsAndChildren) {
  test_view view("StatLayout", &core);
  show(view);
  EXPECT_EQ(GetDlgCtrlID(view.window), 77);
  EXPECT_TRUE(GetWindowLongA(view.window, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
  EXPECT_EQ(GetWindowLongA(view.window, GWL_STYLE) & (WS_CHILD | WS_VISIBLE | 0x400),
            static_cast<LONG>(WS_CHILD | WS_VISIBLE | 0x400));
  RECT client{};
  GetClientRect(view.window, &client);
  // The header takes 40 pixels and the band another 40, so the list starts at 80. The buttons keep
  // 7 pixels from the band's edges: the top is 40 + 7 = 47 and the height 40 - 14 = 26.
  EXPECT_EQ(view.header_rect.bottom, 40);
  EXPECT_EQ(view.band_rect.top, 40);
  EXPECT_EQ(view.band_rect.bottom, 80);
  RECT list = rect_in(view.window, view.list_window);
  EXPECT_EQ(list.top, 80);
  EXPECT_EQ(list.bottom, client.bottom);
  EXPECT_EQ(list.right, client.right);
  RECT preset = rect_in(view.window, GetDlgItem(view.window, stat_ids::preset_button));
  RECT log = rect_in(view.window, GetDlgItem(view.window, stat_ids::log_button));
  EXPECT_EQ(preset.left, 7);
  EXPECT_EQ(preset.top, 47);
  EXPECT_EQ(preset.bottom - preset.top, 26);
  EXPECT_EQ(log.left, preset.right + 9);
  EXPECT_EQ(log.top, 47);
}

TEST_F(StatView, ButtonWidthsFollowTheirCaptions) {
  struct width_case {
    const char* preset;
    const char* log;
    int preset_width, log_width;
  };
  const char* long_preset = "Select one of the many log presets";
  const char* long_log = "Show the detailed log of this plug-in now";
  // Short captions give the least width of 136. Longer ones give the text's width plus 46 for the
  // preset button and plus 32 for the log button.
  const width_case cases[] = {
      {"Presets", "Log", 136, 136},
      {long_preset, long_log, text_width(long_preset) + 46, text_width(long_log) + 32},
  };
  // Guards the table above: from 136 - 46 = 90 and 136 - 32 = 104 pixels of text on, the caption
  // decides the width. With a font that made the long captions narrower, the expected sums would
  // be wrong.
  ASSERT_GE(text_width(long_preset), 90);
  ASSERT_GE(text_width(long_log), 104);
  for (const width_case& c : cases) {
    test_view view("StatWidths", &core);
    view.preset_caption = c.preset;
    view.log_caption = c.log;
    show(view);
    RECT preset = rect_in(view.window, GetDlgItem(view.window, stat_ids::preset_button));
    RECT log = rect_in(view.window, GetDlgItem(view.window, stat_ids::log_button));
    EXPECT_EQ(preset.right - preset.left, c.preset_width) << c.preset;
    EXPECT_EQ(log.right - log.left, c.log_width) << c.log;
    DestroyWindow(view.window);
  }
}

TEST_F(StatView, ABandTooLowHidesTheButtons) {
  struct low_band : test_view {
    low_band(harbelt_core* h) : test_view("StatLowBand", h) {}
    // Two margins of 7 pixels use up all 14, which leaves a button no height.
    int band_height() override { return 14; }
  } view(&core);
  show(view);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(view.window, stat_ids::preset_button)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(view.window, stat_ids::log_button)));
}

TEST_F(StatView, TheListShowsTheCountsOfTheTimeSpan) {
  test_view view("StatSpan", &core);
  view.add_counter(1, "Blocked");
  view.add_counter(2, "Allowed");
  view.load_counters();
  view.reset_counters();
  view.increment_counter(1, 3);
  set_date(2026, 3, 11);  // the next day of the same week
  // Only the second counter is touched on the new day, so the first one still carries yesterday's
  // stamp when the list is filled.
  view.increment_counter(2, 1);
  show(view);
  struct span_case {
    int span;
    const char* blocked;
    const char* allowed;
  };
  // Yesterday's count shows 0 for today although it is still stored.
  const span_case cases[] = {{0, "3", "1"}, {1, "0", "1"}, {2, "3", "1"}};
  for (const span_case& c : cases) {
    // The cells are read straight after this call, so changing the span must refill the list by
    // itself.
    view.set_time_span(c.span);
    EXPECT_EQ(cell(view, 0, 0), "Blocked");
    EXPECT_EQ(cell(view, 0, 1), c.blocked) << c.span;
    EXPECT_EQ(cell(view, 1, 1), c.allowed) << c.span;
  }
  // The focus has to be on the first row even after the span has been changed three times.
  EXPECT_EQ(ListView_GetNextItem(view.list_window, -1, LVNI_FOCUSED), 0);
}

TEST_F(StatView, ColumnWidthsComeFromTheHostSettingsAndGoBackThere) {
  const char* ini = get_host_ini_path();
  ASSERT_NE(ini, nullptr);
  struct widths_case {
    const char* stored;
    int action, count;
    const char* written;
  };
  // An empty entry gives the defaults 200 and 130. From "90, 60, 40" the third width finds no
  // column and is missing from what is written back.
  const widths_case cases[] = {
      {"", 200, 130, "200, 130"},
      {"150", 150, 130, "150, 130"},  // fewer widths: the rest keep their defaults
      {"90, 60, 40", 90, 60, "90, 60"},
  };
  for (const widths_case& c : cases) {
    // Has to be in place before show, because the columns take their widths when the pane is made.
    WritePrivateProfileStringA("Windows", "StatWidthsNode", c.stored, ini);
    test_view view("StatWidthsNode", &core);
    show(view);
    EXPECT_EQ(ListView_GetColumnWidth(view.list_window, 0), c.action) << c.stored;
    EXPECT_EQ(ListView_GetColumnWidth(view.list_window, 1), c.count) << c.stored;
    // Destroying the window is what writes the widths back, so the entry is read only after it.
    DestroyWindow(view.window);
    char written[64] = {};
    GetPrivateProfileStringA("Windows", "StatWidthsNode", "", written, sizeof written, ini);
    EXPECT_STREQ(written, c.written);
  }
  // A null value removes the entry, so the host's settings file does not keep this test's node.
  WritePrivateProfileStringA("Windows", "StatWidthsNode", nullptr, ini);
}

// Carries data both ways: the handler fills in the texts and ids it finds, and the test sets
// beforehand which id is to be chosen.
struct menu_seen {
  std::vector<std::string> items;
  std::vector<UINT> ids;
  UINT choose = 0;
};

// Stands in for the menu on screen and returns the chosen command at once; 0 means that the menu
// was closed without a choice. Entries are read by position, so a separator is recorded too, as an
// empty text with id 0.
UINT CALLBACK read_menu(HMENU menu, UINT, int, int, HWND, LPVOID context) {
  auto* seen = static_cast<menu_seen*>(context);
  seen->items.clear();
  seen->ids.clear();
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[64] = {};
    GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    seen->items.push_back(text);
    seen->ids.push_back(GetMenuItemID(menu, i));
  }
  return seen->choose;
}

void write_presets(const char* node, const char* childs) {
  // The file name is appended directly, so module_folder has to return the folder with its closing
  // separator.
  const std::string ini = module_folder(nullptr) + "hb_log.ini";
  WritePrivateProfileStringA(node, "Childs", childs, ini.c_str());
  // StatPresetC gets no section here, which leaves it without a display name for the menu test.
  WritePrivateProfileStringA("StatPresetA", "DisplayName", "Zeta view", ini.c_str());
  WritePrivateProfileStringA("StatPresetB", "DisplayName", "alpha view", ini.c_str());
}

TEST_F(StatView, ThePresetMenuListsTheNodesChildsByNameAndStartsTheViewer) {
  // The uneven blanks after the commas must not become part of the names. The name with a quote
  // mark does not appear in the menu; names are put between quotes on the viewer's command line.
  write_presets("StatPresets", "StatPresetA, StatPresetB,StatPresetC,Bad\"Name");
  const std::string viewer = module_folder(nullptr) + "hb_viewer.exe";
  struct choice_case {
    UINT choose;
    const char* command_line;
  };
  // Ids follow the order in the Childs entry, not the order shown: StatPresetA is 1100 although it
  // stands third in the sorted menu. So 1100 must start StatPresetA and not the first line, "alpha
  // view".
  const choice_case cases[] = {
      {1100, "/entry:\"StatPresetA\""},
      {1101, "/entry:\"StatPresetB\""},
      {1001, "/entry:\"StatPresets\" /newfilter"},
      {0, nullptr},
  };
  test_view view("StatPresets", &core);
  view.new_preset_caption = "New preset";
  show(view);
  menu_seen seen;
  HbSetTrackPopupMenuHandler(read_menu, &seen);
  for (const choice_case& c : cases) {
    core.starts.clear();
    seen.items.clear();
    seen.choose = c.choose;
    // The virtual clock moves only when told to. Without these 100 ms the next click would fall
    // within the button's 50 ms pause after a menu closes and be ignored.
    HbClockAdvance(100);
    hbtest::click(GetDlgItem(view.window, stat_ids::preset_button));
    // Sorted by display name without case; a section without one shows its name.
    EXPECT_EQ(seen.items, (std::vector<std::string>{"alpha view", "StatPresetC", "Zeta view", "",
                                                    "New preset"}));
    EXPECT_EQ(seen.ids, (std::vector<UINT>{1101, 1102, 1100, 0, 1001}));
    if (!c.command_line) {
      EXPECT_TRUE(core.starts.empty());
      continue;
    }
    ASSERT_EQ(core.starts.size(), 1u) << c.choose;
    EXPECT_EQ(core.starts[0].command_line, c.command_line);
    EXPECT_EQ(core.starts[0].program, viewer);
  }
}

TEST_F(StatView, TheLogButtonStartsTheViewerFromThePathInTheRegistry) {
  HKEY paths = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "Software\\Quellor\\Harbelt Firewall\\Paths", &paths),
            ERROR_SUCCESS);
  // Removes a path left by an earlier run, so that the first click meets a missing value.
  RegDeleteValueA(paths, "hb_viewer.exe");
  test_view view("StatLogNode", &core);
  show(view);
  HWND log = GetDlgItem(view.window, stat_ids::log_button);
  hbtest::click(log);
  char stored[MAX_PATH] = {};
  DWORD size = sizeof stored;
  RegQueryValueExA(paths, "hb_viewer.exe", nullptr, nullptr, reinterpret_cast<BYTE*>(stored),
                   &size);
  // A missing path is written as the computed one; a stored one is used.
  EXPECT_EQ(std::string(stored), module_folder(nullptr) + "hb_viewer.exe");
  const char other[] = "C:\\Viewer\\hb_viewer.exe";
  // The size includes the closing zero, which belongs to a REG_SZ value.
  RegSetValueExA(paths, "hb_viewer.exe", 0, REG_SZ, reinterpret_cast<const BYTE*>(other),
                 sizeof other);
  RegCloseKey(paths);
  // The pane is the same as for the first click, so the changed path takes effect only if the
  // registry is read again on each click.
  hbtest::click(log);
  ASSERT_EQ(core.starts.size(), 2u);
  EXPECT_EQ(core.starts[0].command_line, "/entry:\"StatLogNode\"");
  EXPECT_EQ(core.starts[1].program, other);
  // Without a host nothing is started.
  view.host = nullptr;
  hbtest::click(log);
  EXPECT_EQ(core.starts.size(), 2u);
}

TEST_F(StatView, LooksAsItsReference) {
  test_view view("StatPicture", &core);
  view.plugin_title = "Attachment Quarantine";
  view.header_format = "Event Log for %s (%s)";
  view.session_caption = "Current Session";
  view.hint = "Press \"Show Detailed Log\" or choose a log preset";
  view.preset_caption = "Select Log Preset";
  view.log_caption = "Show Detailed Log";
  view.action_caption = "Action";
  view.count_caption = "Count";
  view.add_counter(1, "Attachments blocked");
  view.add_counter(2, "Attachments quarantined");
  view.load_counters();
  // Clears counts that an earlier run left under this node; they would change the numbers in the
  // picture.
  view.reset_counters();
  view.increment_counter(2, 12);
  show(view);
  // The pane is painted anew before the comparison, so the picture shows its present state.
  hbtest::repaint(view.window);
  EXPECT_TRUE(hbtest::matches_reference(view.window, "stat_view"));
}

}  // namespace
