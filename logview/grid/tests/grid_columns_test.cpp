// Column binding and layout: the default order, saved states, the key
// column, the layout written back, the chooser of hb_cmn, and the header
// bar's list for it.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "filter_support.h"
#include "grid_fixture.h"
#include "hb_input.h"
#include "interfaces/field_types.h"
#include "interfaces/hb_cmn_ids.h"

namespace gridtest {
namespace {

class GridColumns : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    const char* fields[][2] = {{"1", "\"Id\", VISIBLE, 50, TEXT_KEY"},
                               {"2", "\"Time\", VISIBLE, 120, TEXT_DATETIME"},
                               {"3", "\"Port\", VISIBLE|FORMAT_RIGHT, 60, TEXT_WORD"},
                               {"4", "\"Address\", VISIBLE, 100, TEXT_IPADDR"},
                               {"5", "\"Text\", VISIBLE, 120, TEXT_STRING"},
                               {"0", "\"Size\", INVISIBLE, 60, TEXT_DWORD"}};
    for (const auto& f : fields) WritePrivateProfileStringA("Fields", f[0], f[1], ini_path().c_str());
    add_rows(12);
  }
  // The captions of the header in display order.
  std::vector<std::string> header_order(test_view& v) {
    HWND header = reinterpret_cast<HWND>(SendMessageA(v.list, LVM_GETHEADER, 0, 0));
    const int count = static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
    std::vector<int> order(static_cast<size_t>(count));
    SendMessageA(v.list, LVM_GETCOLUMNORDERARRAY, count, reinterpret_cast<LPARAM>(order.data()));
    std::vector<std::string> captions;
    for (int i : order) {
      char text[64] = {};
      LVCOLUMNA column{};
      column.mask = LVCF_TEXT;
      column.pszText = text;
      column.cchTextMax = sizeof text;
      SendMessageA(v.list, LVM_GETCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
      captions.push_back(text);
    }
    return captions;
  }
  // A table without a record-time column: a key and long binary values.
  void create_table_blobs() {
    logtest::create_table(engine, "blobs", {{"Id", 1, field_type::key}, {"Blob", 2, field_type::binary}});
    WritePrivateProfileStringA("Fields", "2", "\"Blob\", VISIBLE, 80, TEXT_BINARY", ini_path().c_str());
    for (int i = 0; i < 3; ++i) logtest::add_record(engine, "blobs", {{2, {1, 2, static_cast<uint8_t>(i)}}});
  }
  std::string state_of(const char* key) {
    char value[256] = {};
    GetPrivateProfileStringA("Conns\\FieldsState", key, "<none>", value, sizeof value, ini_path().c_str());
    return value;
  }
};

TEST_F(GridColumns, DefaultOrderSavedStatesAndTheKeyColumn) {
  node("Conns", {{"DataTable", "conns"}, {"DefaultOrder", " 5 , 3"}});
  node("Conns\\FieldsState", {{"1", "VISIBLE, 2, 70"}, {"2", "VISIBLE, 3, 90"}, {"4", "HIDE, 4, 100"}});
  test_view& v = open_view();
  open_and_wait(v);
  EXPECT_EQ(header_order(v), (std::vector<std::string>{"", "Text", "Port", "Id", "Time"}));
  EXPECT_EQ(SendMessageA(v.list, LVM_GETCOLUMNWIDTH, 0, 0), 0);
  EXPECT_EQ(SendMessageA(v.list, LVM_GETCOLUMNWIDTH, 3, 0), 70);
  ASSERT_NE(v.grid.key_column(), nullptr);
  EXPECT_STREQ(v.grid.key_column()->get_caption().c_str(), "Id");
  field_info* address = v.grid.find_column_by_query_index(3);
  ASSERT_NE(address, nullptr);
  EXPECT_EQ(address->get_view_column(), -1);
  LVCOLUMNA port{};
  port.mask = LVCF_FMT;
  SendMessageA(v.list, LVM_GETCOLUMNA, 2, reinterpret_cast<LPARAM>(&port));
  EXPECT_EQ(port.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_RIGHT);
  // The row-number column cannot be widened without ShowPrimaryKey.
  NMHEADERA track{};
  track.hdr.hwndFrom = reinterpret_cast<HWND>(SendMessageA(v.list, LVM_GETHEADER, 0, 0));
  track.hdr.code = HDN_BEGINTRACKA;
  track.iItem = 0;
  EXPECT_EQ(SendMessageA(v.list, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&track)), 1);
  EXPECT_EQ(setting("GridLines"), "yes");
}

TEST_F(GridColumns, ShowTooltipsKeepsTheFormFound) {
  const struct {
    const char* stored;
    const char* written;
    bool tips;
  } cases[] = {{"1", "1", true}, {"0", "0", false}, {"False", "false", false}, {"n", "n", false},
               {"", "yes", true}, {"maybe", "yes", true}};
  for (const auto& c : cases) {
    set_setting("ShowTooltips", c.stored);
    test_view& v = open_view();
    EXPECT_EQ(setting("ShowTooltips"), c.written) << c.stored;
    const DWORD styles = static_cast<DWORD>(SendMessageA(v.list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    EXPECT_EQ((styles & LVS_EX_INFOTIP) != 0, c.tips) << c.stored;
    EXPECT_EQ(styles & (LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_SUBITEMIMAGES),
              static_cast<DWORD>(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_SUBITEMIMAGES));
    view.reset();
  }
}

TEST_F(GridColumns, ShowPrimaryKeyShowsTheKeyColumn) {
  set_setting("ShowPrimaryKey", "1");
  node("Conns", {{"DataTable", "conns"}, {"SortField", "fld_1_1"}, {"AscSort", "true"}});
  test_view& v = open_view();
  open_and_wait(v);
  EXPECT_EQ(SendMessageA(v.list, LVM_GETCOLUMNWIDTH, 0, 0), 55);
  EXPECT_EQ(header_order(v)[0], "Key");
  EXPECT_EQ(cell(v, 4, 0), "5");
}

TEST_F(GridColumns, TheLayoutIsSavedInTheFormFound) {
  node("Conns", {{"DataTable", "conns"}, {"SortField", "fld_3_4"}, {"AscSort", "0"}});
  test_view& v = open_view();
  open_and_wait(v);
  SendMessageA(v.list, LVM_SETCOLUMNWIDTH, 1, 33);
  EXPECT_TRUE(v.grid.save_column_layout(true));
  EXPECT_EQ(state_of("1"), "VISIBLE, 1, 33");
  EXPECT_EQ(state_of("5"), "VISIBLE, 5, 120");
  char value[64] = {};
  GetPrivateProfileStringA("Conns", "AscSort", "", value, sizeof value, ini_path().c_str());
  EXPECT_STREQ(value, "0");
  v.grid.give_up_settings();
  EXPECT_FALSE(v.grid.save_column_layout(true));
}

TEST_F(GridColumns, TheChooserReordersAndHidesThroughHbCmn) {
  logtest::offer_hb_cmn(true);
  node("Conns", {{"DataTable", "conns"}});
  test_view& v = open_view();
  open_and_wait(v);
  hbtest::modal_script script([&](HWND dialog, int step) {
    HWND list = GetDlgItem(dialog, IDC_HB_CMN_COLUMNS);
    if (step == 0) {
      // Text up one place, Time hidden.
      ListView_SetItemState(list, 4, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      HbInputClickWindow(GetDlgItem(dialog, IDC_HB_CMN_UP), VK_LBUTTON);
      return true;
    }
    if (step == 1) {
      ListView_SetCheckState(list, 1, FALSE);
      return true;
    }
    HbInputClickWindow(GetDlgItem(dialog, IDOK), VK_LBUTTON);
    return false;
  });
  EXPECT_EQ(v.grid.execute(grid_cmd::columns_property), 1);
  EXPECT_EQ(header_order(v), (std::vector<std::string>{"", "Id", "Port", "Text", "Address"}));
  EXPECT_EQ(state_of("2"), "HIDE, 1, 120");
  EXPECT_EQ(state_of("5"), "VISIBLE, 3, 120");
  EXPECT_EQ(v.grid.chooser_list().get_count(), 6);
}

TEST_F(GridColumns, WithoutHbCmnTheChooserIsNotShown) {
  logtest::offer_hb_cmn(true, hbtest::test_dir() + "/nowhere");
  node("Conns", {{"DataTable", "conns"}});
  test_view& v = open_view();
  open_and_wait(v);
  EXPECT_FALSE(v.grid.choose_columns());
  EXPECT_EQ(header_order(v).size(), 6u);  // the row number and five
}

TEST(ColumnsHolder, HoldsAndFreesRecords) {
  auto holder = std::make_unique<columns_holder>();
  EXPECT_EQ(holder->add(7, 1, 99, 32, 80), 1);
  auto* mine = new COLUMN_INFO{};
  mine->column_id = 3;
  COLS_POSITION appended = holder->append(mine);
  holder->prepend(new COLUMN_INFO{});
  EXPECT_EQ(holder->get_count(), 3);
  COLS_POSITION at = holder->get_first();
  std::vector<int> ids;
  std::vector<COLUMN_INFO*> records;
  while (at) {
    records.push_back(holder->get_next(at));
    ids.push_back(records.back()->column_id);
  }
  EXPECT_EQ(ids, (std::vector<int>{0, 7, 3}));
  EXPECT_EQ(holder->get_at(appended), mine);
  COLS_POSITION last = appended;
  EXPECT_EQ(holder->get_next(last), mine);
  EXPECT_EQ(last, nullptr);
  // Removing an entry leaves its record.
  EXPECT_EQ(holder->remove(appended), 2);
  holder->clear();
  EXPECT_EQ(holder->get_count(), 0);
  delete records[0];
  delete records[1];
  holder->append(mine);
  holder.reset();  // frees mine
}

}  // namespace
}  // namespace gridtest

namespace gridtest {
namespace {

// The bar posts its commands to the grid; a disabled button sends nothing.
TEST_F(GridColumns, HeaderBarButtonsReachTheGrid) {
  node("Conns", {{"DataTable", "conns"}});
  test_view& v = open_view("Conns", header_kind::may_filter);
  open_and_wait(v);
  const uint32_t opened = v.grid.query_generation();
  auto press = [&](int command) {
    RECT r{};
    SendMessageA(v.bar.toolbar(), TB_GETRECT, command, reinterpret_cast<LPARAM>(&r));
    hbtest::click(v.bar.toolbar(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    hbtest::pump();
  };
  // Add filter follows its command, off for a node without "CanAddFilter".
  auto enabled = [&](int command) {
    return (SendMessageA(v.bar.toolbar(), TB_GETSTATE, command, 0) & TBSTATE_ENABLED) != 0;
  };
  EXPECT_FALSE(enabled(grid_cmd::filter_add));
  press(grid_cmd::filter_add);
  EXPECT_EQ(v.grid.query_generation(), opened);
  EXPECT_TRUE(enabled(grid_cmd::requery));
  press(grid_cmd::requery);
  ASSERT_TRUE(pump_until([&] { return v.grid.state() == view_state::open; }, "the view's query to open"));
  v.grid.wait_for_fetch_end();
  hbtest::pump();
  EXPECT_EQ(v.grid.query_generation(), opened + 1);
  EXPECT_EQ(v.grid.row_count(), 12);
  // Message 1725 is answered with its own number.
  EXPECT_EQ(SendMessageA(v.list, 1725, 0, 0), 1725);
}

// Columns of long binary values cannot sort the view; the sort column
// turns round on a second click.
TEST_F(GridColumns, ColumnClicksSortByAnyColumnButLongBinary) {
  create_table_blobs();
  node("Blobs", {{"DataTable", "blobs"}});
  test_view& v = open_view("Blobs");
  open_and_wait(v);
  ASSERT_EQ(v.grid.row_count(), 3);
  auto click = [&](int column) {
    NMLISTVIEW header{};
    header.hdr.hwndFrom = v.list;
    header.hdr.code = LVN_COLUMNCLICK;
    header.iSubItem = column;
    SendMessageA(v.window, WM_NOTIFY, 1002, reinterpret_cast<LPARAM>(&header));
    ASSERT_TRUE(pump_until([&] { return v.grid.state() == view_state::open; }, "the view's query to open"));
    v.grid.wait_for_fetch_end();
    hbtest::pump();
  };
  field_info* blob = v.grid.find_column_by_query_index(1);
  ASSERT_NE(blob, nullptr);
  ASSERT_STREQ(blob->get_db_type_name().c_str(), "LONGBINARY");
  const uint32_t opened = v.grid.query_generation();
  click(blob->get_view_column());
  EXPECT_EQ(v.grid.query_generation(), opened);
  EXPECT_EQ(v.grid.sort_field(), "");
  const int key = v.grid.find_column_by_query_index(0)->get_view_column();
  click(key);
  EXPECT_EQ(v.grid.sort_field(), "fld_1_1");
  EXPECT_FALSE(v.grid.ascending());
  click(key);
  EXPECT_TRUE(v.grid.ascending());
  EXPECT_EQ(v.grid.sql_text(), "select fld_1_1, fld_2_10, fld_0_13 from blobs order by fld_1_1 asc");
}

}  // namespace
}  // namespace gridtest
