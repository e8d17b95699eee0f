// The grid's test view and its log table.
#include "grid_fixture.h"

#include <hb_testing.h>

#include <commctrl.h>

#include "interfaces/field_types.h"
#include "interfaces/engine_records.h"
#include "hb_input.h"

namespace gridtest {

HRESULT recording_node::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_INodeItem || iid == IID_IUnknown) {
    *out = static_cast<INodeItem*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

int recording_node::set_description(BSTR texts, HICON icon) {
  std::string text;
  for (BSTR p = texts; p && *p; ++p) text += static_cast<char>(*p);
  this->texts.push_back(text);
  icons.push_back(icon);
  return 0;
}

test_view::test_view(const char* section, int kind, RECT at) : section_(section) {
  create(WS_POPUP | WS_VISIBLE, at, "view", nullptr, nullptr);
  bar.set_kind(kind);
  bar.create(WS_CHILD | WS_VISIBLE, RECT{0, 0, at.right - at.left, 30}, "", window, nullptr);
  const SIZE size = bar.get_bar_size();
  MoveWindow(bar.window, 0, 0, at.right - at.left, size.cy, TRUE);
  grid.set_owner(this);
  DWORD style = WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | WS_TABSTOP |
                WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  grid.adjust_list_style(style);
  list = CreateWindowExA(0, "SysListView32", "hb_log_data_grid", style, 0, size.cy, at.right - at.left,
                         at.bottom - at.top - size.cy, window, reinterpret_cast<HMENU>(1002), nullptr, nullptr);
  grid.attach(list, false);
  bar.set_target(list);
  SendMessageA(list, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
}

test_view::~test_view() {
  if (window) DestroyWindow(window);
}

namespace {

void create_log_table(harbelt_data2* engine) {
  struct spec {
    const char* caption;
    int32_t id;
    uint32_t type;
    uint32_t flags;
  };
  const spec columns[] = {{"Id", 1, field_type::key, 0},
                          {"Time", 2, field_type::date_time, column_flag::age_column},
                          {"Port", 3, field_type::word, 0},
                          {"Address", 4, field_type::ip_address, 0},
                          {"Text", 5, field_type::string, 0}};
  std::vector<column_descriptor> d;
  for (const spec& s : columns) {
    column_descriptor c;
    c.caption = const_cast<char*>(s.caption);
    c.field_id = s.id;
    c.type_code = s.type;
    c.flags = s.flags;
    d.push_back(c);
  }
  table_descriptor table;
  table.flags = table_flag::name | table_flag::columns;
  table.name = const_cast<char*>("conns");
  table.column_count = static_cast<uint32_t>(d.size());
  table.columns = d.data();
  ASSERT_EQ(engine->create_table(&table, nullptr), 0);
}

}  // namespace

void GridTest::SetUp() {
  LogDatabase::SetUp();
  create_log_table(engine);
  log_suspended() = false;
  // The fetch thread reports by rows, not by time.
  HbClockSetVirtual(TRUE);
}

void GridTest::TearDown() {
  view.reset();
  LogDatabase::TearDown();
}

void GridTest::add_rows(int n, int first) {
  harbelt_log2* records = nullptr;
  ASSERT_EQ(engine->open_query("select * from conns where 1 = 0", 0, &records), 0);
  for (int i = first; i < first + n; ++i) {
    ASSERT_EQ(records->add_new(), 0);
    const double time = 46000.0 + i;
    const uint16_t port = static_cast<uint16_t>(i % 7);
    const uint32_t address = 0x0100007F + static_cast<uint32_t>(i);
    const std::string text = "row " + std::to_string(i);
    records->set_field(2, &time, sizeof time);
    records->set_field(3, &port, sizeof port);
    records->set_field(4, &address, sizeof address);
    records->set_field(5, text.data(), static_cast<uint32_t>(text.size()));
    ASSERT_EQ(records->update(nullptr), 0);
  }
  records->Release();
}

void GridTest::double_rows(int n) {
  for (int i = 0; i < n; ++i)
    ASSERT_EQ(engine->execute_sql("insert into conns (fld_2_11, fld_3_4, fld_4_8, fld_5_9) "
                                  "select fld_2_11, fld_3_4, fld_4_8, fld_5_9 from conns",
                                  0),
              0);
}

void GridTest::node(const char* section, std::vector<std::pair<const char*, const char*>> keys) {
  for (auto& [key, value] : keys) WritePrivateProfileStringA(section, key, value, ini_path().c_str());
}

test_view& GridTest::open_view(const char* section, int kind) {
  view = std::make_unique<test_view>(section, kind);
  return *view;
}

testing::AssertionResult GridTest::pump_until(const std::function<bool()>& done, const char* what) {
  return hbtest::pump_until(done, hbtest::kWaitMs, what);
}

void GridTest::open_and_wait(test_view& v) {
  ASSERT_TRUE(v.grid.open_query(false));
  wait_for_fetch(v, "the fetch to end");
}

void GridTest::wait_for_fetch(test_view& v, const char* what) {
  ASSERT_TRUE(pump_until(
      [&] {
        const int s = v.grid.state();
        return s != view_state::opening && s != view_state::fetching;
      },
      what));
  v.grid.wait_for_fetch_end();
  hbtest::pump();
}

std::string GridTest::cell(test_view& v, int row, int column) {
  char text[4096] = {};
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(v.list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
  return text;
}

}  // namespace gridtest
