// The value dialogs of the number, string and file-name filters over the
// real engine: what they list, what they check, how the reading ends, and
// the filters' edits that run them.
#include <gtest/gtest.h>

#include <hb_input.h>
#include <hb_testing.h>

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "filter_support.h"
#include "filters/list_filters.h"
#include "interfaces/field_types.h"
#include "hb_pictures.h"
#include "log_fixture.h"
#include "module/resource_ids.h"
#include "ui/sorted_texts.h"
#include "ui/sorted_values_dlg.h"
#include "ui/value_list_dlg.h"

namespace logtest {
namespace {

using row = std::vector<std::pair<uint32_t, std::vector<uint8_t>>>;

struct listed_row {
  std::string text;
  int check;
  bool operator==(const listed_row&) const = default;
};

// The table "vals": a text, an INTEGER, a SMALLINT and a BYTE column.
class ValueDialogs : public LogDatabase {
 protected:
  void SetUp() override {
    LogDatabase::SetUp();
    HbTestReset(HB_RESET_MESSAGE_BOXES);
    create_table(engine, "vals",
                 {{"Text", 3, field_type::string},
                  {"Int", 4, field_type::long_int},
                  {"Small", 5, field_type::short_int},
                  {"Byte", 6, field_type::byte}});
    owner = CreateWindowExA(0, "STATIC", "grid", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    rules_dlg_base::set_value_sender(nullptr);
    DestroyWindow(owner);
    LogDatabase::TearDown();
  }
  // Adds rows through one record set.
  void add_rows(const std::vector<row>& rows) {
    harbelt_log2* records = nullptr;
    ASSERT_EQ(engine->open_query("select * from vals where 1 = 0", 0, &records), 0);
    for (const row& fields : rows) {
      ASSERT_EQ(records->add_new(), 0);
      for (auto& [id, bytes] : fields)
        ASSERT_EQ(records->set_field(id, bytes.data(), static_cast<uint32_t>(bytes.size())), 0);
      ASSERT_EQ(records->update(nullptr), 0);
    }
    records->Release();
  }
  void add_texts(const std::vector<std::string>& texts) {
    std::vector<row> rows;
    for (const std::string& t : texts) rows.push_back({{3, bytes_of(t)}});
    add_rows(rows);
  }
  // The column under its alias in "vals", with a filter of class T.
  template <class T>
  filtered_column<T> column(const char* alias) {
    filtered_column<T> c(alias, "Remote Host");
    c.field->set_table("vals");
    return c;
  }
  // Runs the dialog; once the reading has ended, look sees it and the
  // dialog ends with the button end.
  INT_PTR run(rules_dlg_base& dialog, std::function<void(HWND)> look, int end = IDOK) {
    hbtest::modal_script script([&](HWND d, int) {
      if (!IsWindowEnabled(GetDlgItem(d, IDOK))) return true;
      look(d);
      PostMessageA(d, WM_COMMAND, MAKEWPARAM(end, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, end)));
      return false;
    });
    return dialog.run_modal(owner);
  }
  static void toggle(HWND d, int row_index) {
    HWND list = GetDlgItem(d, IDC_VALUE_LIST);
    LVITEMA state = {};
    state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, row_index, reinterpret_cast<LPARAM>(&state));
    SendMessageA(list, WM_CHAR, ' ', 0);
  }
  static std::vector<listed_row> rows_of(HWND d, int text_column = 1) {
    HWND list = GetDlgItem(d, IDC_VALUE_LIST);
    std::vector<listed_row> out;
    const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int r = 0; r < count; ++r) {
      char text[4096] = {};
      LVITEMA item = {};
      item.iSubItem = text_column;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      SendMessageA(list, LVM_GETITEMTEXTA, r, reinterpret_cast<LPARAM>(&item));
      out.push_back({text, static_cast<int>(SendMessageA(list, CHECK_LIST_GET_CHECK, r << 16, 0))});
    }
    return out;
  }
  static std::string item_text(HWND d, int id) {
    char text[4096] = {};
    GetDlgItemTextA(d, id, text, sizeof text);
    return text;
  }

  HWND owner = nullptr;
};

std::vector<listed_row> sorted(std::vector<listed_row> rows) {
  std::sort(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.text < b.text; });
  return rows;
}

// The log's texts that differ only in case are one value, as its
// distinct texts ignore case: listed once ("alpha" here, the spelling the
// log gives), checked as the selection spells it; a selected value the log
// lacks comes last, checked.
TEST_F(ValueDialogs, TheStringDialogListsTheLogsTexts) {
  add_texts({"beta", "alpha", "Alpha", "alpha", "C:\\x\\y.exe"});
  auto c = column<string_filter>("fld_3_9");
  string_filter_dlg dialog;
  dialog.set_field_info(c.field.get());
  dialog.selected = {_string("alpha"), _string("gone")};
  std::vector<listed_row> rows;
  std::string box, caption;
  const INT_PTR result = run(dialog, [&](HWND d) {
    rows = rows_of(d);
    box = item_text(d, IDC_SELECTED_VALUES);
    char text[256] = {};
    GetWindowTextA(d, text, sizeof text);
    caption = text;
  });
  EXPECT_EQ(result, IDOK);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows.back(), (listed_row{"gone", CHECK_ON}));
  rows.pop_back();
  EXPECT_EQ(sorted(rows), (std::vector<listed_row>{{"C:\\x\\y.exe", CHECK_OFF}, {"alpha", CHECK_ON}, {"beta", CHECK_OFF}}));
  EXPECT_EQ(box, "alpha\r\ngone");
  EXPECT_EQ(caption, "String Filter");
  EXPECT_EQ(dialog.selected.size(), 2u);
}

// The number dialog reads the stored numbers of every integer width,
// negatives included, and checks the selected ones.
TEST_F(ValueDialogs, TheNumberDialogListsStoredNumbers) {
  add_rows({{{4, bytes_of_value<int32_t>(-70000)}, {5, bytes_of_value<int16_t>(-5)}, {6, bytes_of_value<uint8_t>(200)}},
            {{4, bytes_of_value<int32_t>(443)}, {5, bytes_of_value<int16_t>(12)}, {6, bytes_of_value<uint8_t>(0)}}});
  struct case_t {
    const char* alias;
    std::vector<int64_t> selected;
    std::vector<listed_row> expected;
  };
  const case_t cases[] = {
      {"fld_4_7", {443}, {{"-70000", CHECK_OFF}, {"443", CHECK_ON}}},
      {"fld_5_5", {-5, 99}, {{"-5", CHECK_ON}, {"12", CHECK_OFF}, {"99", CHECK_ON}}},
      {"fld_6_2", {}, {{"0", CHECK_OFF}, {"200", CHECK_OFF}}},
  };
  for (const case_t& k : cases) {
    auto c = column<number_filter>(k.alias);
    number_filter_dlg dialog;
    dialog.set_field_info(c.field.get());
    dialog.selected = k.selected;
    std::vector<listed_row> rows;
    EXPECT_EQ(run(dialog, [&](HWND d) { rows = rows_of(d); }), IDOK);
    EXPECT_EQ(sorted(rows), k.expected) << k.alias;
  }
}

// A value whose send timed out and that the dialog takes only later is
// still the value read, whatever the worker read after it.
TEST_F(ValueDialogs, AValueHandledLateKeepsItsText) {
  add_texts({"one", "two", "three", "four"});
  static std::atomic<int> sends;
  sends = 0;
  rules_dlg_base::set_value_sender([](HWND d, UINT message, WPARAM w, LPARAM l) -> LRESULT {
    if (message == WM_FETCH_VALUE && sends++ == 0) {
      PostMessageA(d, message, w, l);  // left in the queue, as a timed-out send may be
      return 0;
    }
    return rules_dlg_base::send_with_timeout(d, message, w, l);
  });
  auto c = column<string_filter>("fld_3_9");
  string_filter_dlg dialog;
  dialog.set_field_info(c.field.get());
  std::vector<listed_row> rows;
  hbtest::modal_script script([&](HWND d, int) {
    if (rows_of(d).size() < 4) return true;
    rows = rows_of(d);
    PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return false;
  });
  dialog.run_modal(owner);
  EXPECT_EQ(sorted(rows), (std::vector<listed_row>{
                              {"four", CHECK_OFF}, {"one", CHECK_OFF}, {"three", CHECK_OFF}, {"two", CHECK_OFF}}));
}

// A value whose send timed out and that is still queued when the dialog's
// window goes is never handled: its block goes with the window.
TEST_F(ValueDialogs, AValueStillQueuedWhenTheWindowGoesIsReleased) {
  add_texts({"one", "two", "three"});
  const int before = rules_dlg_base::live_value_blocks();
  static std::atomic<int> sends;
  sends = 0;
  rules_dlg_base::set_value_sender([](HWND d, UINT message, WPARAM w, LPARAM l) -> LRESULT {
    if (message == WM_FETCH_VALUE && sends++ == 0) {
      // The dialog closes first; the value stays queued behind the close.
      PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      PostMessageA(d, message, w, l);
      return 0;
    }
    return rules_dlg_base::send_with_timeout(d, message, w, l);
  });
  auto c = column<string_filter>("fld_3_9");
  {
    string_filter_dlg dialog;
    dialog.set_field_info(c.field.get());
    EXPECT_EQ(dialog.run_modal(owner), IDCANCEL);
    EXPECT_EQ(rules_dlg_base::live_value_blocks(), before);
  }
  // What is left in the queue for the gone window is dropped untouched.
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  EXPECT_EQ(rules_dlg_base::live_value_blocks(), before);
}

// Closing while values arrive ends the worker before the dialog is gone;
// nothing is listed after that. The worker holds its 50th value until the
// dialog is being destroyed, so the close falls amid the reading.
TEST_F(ValueDialogs, ClosingWhileValuesArriveEndsTheReading) {
  std::vector<std::string> texts;
  for (int i = 0; i < 400; ++i) texts.push_back("value " + std::to_string(i));
  add_texts(texts);
  static std::atomic<int> sends;
  static HANDLE closing;
  sends = 0;
  closing = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  rules_dlg_base::set_value_sender([](HWND d, UINT message, WPARAM w, LPARAM l) -> LRESULT {
    if (message == WM_FETCH_VALUE && ++sends == 50) {
      PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      EXPECT_TRUE(hbtest::wait_signalled(closing, hbtest::kWaitMs, "the dialog's destruction"));
    }
    return rules_dlg_base::send_with_timeout(d, message, w, l);
  });
  struct counting_dlg : string_filter_dlg {
    void add_value(format_value_record* record) override {
      if (!is_running()) ++after_stop;
      ++added;
      string_filter_dlg::add_value(record);
    }
    LRESULT on_destroy() override {
      SetEvent(closing);
      return string_filter_dlg::on_destroy();
    }
    int added = 0;
    int after_stop = 0;
  };
  auto c = column<string_filter>("fld_3_9");
  counting_dlg dialog;
  dialog.set_field_info(c.field.get());
  EXPECT_EQ(dialog.run_modal(owner), IDCANCEL);
  CloseHandle(closing);
  EXPECT_EQ(dialog.after_stop, 0);
  EXPECT_EQ(dialog.added, 49);  // the held value came after the stop
  EXPECT_FALSE(dialog.is_running());
  EXPECT_EQ(sends, 50);  // the worker ended at its next look at the flag
}

// A dialog closed while values still arrive is gone, its worker ended and
// every value block released, within 2 s: on the virtual clock, which
// nothing moves here, the close takes none of them, as no wait of it ends by
// a time-out (a close that waited for one would never end). Each case
// closes at another point of the reading.
TEST_F(ValueDialogs, ClosedWhileValuesArriveItIsGoneWithinTwoSeconds) {
  std::vector<std::string> texts;
  for (int i = 0; i < 2000; ++i) texts.push_back("value " + std::to_string(i));
  add_texts(texts);
  const int before = rules_dlg_base::live_value_blocks();
  // Each send from the worker, counted while it is under way.
  static std::atomic<int> sending;
  rules_dlg_base::set_value_sender([](HWND d, UINT message, WPARAM w, LPARAM l) -> LRESULT {
    ++sending;
    const LRESULT r = rules_dlg_base::send_with_timeout(d, message, w, l);
    --sending;
    return r;
  });
  struct closing_dlg : string_filter_dlg {
    void add_value(format_value_record* record) override {
      shown = window;
      if (++added == close_at) PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      string_filter_dlg::add_value(record);
    }
    HWND shown = nullptr;
    int close_at = 0;
    int added = 0;
  };
  HbClockSetVirtual(TRUE);
  for (const int close_at : {1, 100, 1000}) {
    SCOPED_TRACE(close_at);
    sending = 0;
    auto c = column<string_filter>("fld_3_9");
    closing_dlg dialog;
    dialog.close_at = close_at;
    dialog.set_field_info(c.field.get());
    const ULONGLONG start = HbClockNow();
    EXPECT_EQ(dialog.run_modal(owner), IDCANCEL);
    // The worker was waited for before the window went: nothing of it runs.
    EXPECT_EQ(sending, 0);
    EXPECT_FALSE(dialog.is_running());
    EXPECT_NE(dialog.shown, nullptr);
    EXPECT_FALSE(IsWindow(dialog.shown));
    EXPECT_EQ(rules_dlg_base::live_value_blocks(), before);
    EXPECT_LE(HbClockNow() - start, 2000u);
  }
  HbClockSetVirtual(FALSE);
}

// Each list filter's edit keeps its values on Cancel and takes the
// dialog's on OK; a toggled row adds or removes its value.
TEST_F(ValueDialogs, EditTakesTheValuesOnlyOnOk) {
  add_texts({"alpha"});
  add_rows({{{4, bytes_of_value<int32_t>(-3)}}});
  for (const int end : {IDOK, IDCANCEL}) {
    auto texts = column<string_filter>("fld_3_9");
    texts->values = {_string("gone")};
    auto names = column<filename_filter>("fld_3_9");
    names->values = {_string("alpha")};
    auto numbers = column<number_filter>("fld_4_7");
    numbers->values = {7};
    std::string caption;
    hbtest::modal_script script([&](HWND d, int step) {
      if (!IsWindowEnabled(GetDlgItem(d, IDOK))) return true;
      char text[256] = {};
      GetWindowTextA(d, text, sizeof text);
      caption = text;
      toggle(d, 0);
      PostMessageA(d, WM_COMMAND, MAKEWPARAM(end, BN_CLICKED), 0);
      return false;
    });
    EXPECT_EQ(texts->edit(owner, 0), end == IDOK);
    EXPECT_EQ(caption, "Remote Host Filter");
    EXPECT_EQ(value_text(*texts.filter), end == IDOK ? "gone, alpha" : "gone");
    EXPECT_EQ(names->edit(owner, 0), end == IDOK);
    EXPECT_EQ(caption, "File Name Filter");
    EXPECT_EQ(value_text(*names.filter), end == IDOK ? "Undefined" : "alpha");
    EXPECT_EQ(numbers->edit(owner, 0), end == IDOK);
    EXPECT_EQ(caption, "Number Filter");
    EXPECT_EQ(value_text(*numbers.filter), end == IDOK ? "7, -3" : "7");
  }
}

// The sorted dialogs' order: without case, whole or file names first.
TEST(SortedTexts, OrderWithoutCaseWholeOrByFileName) {
  struct case_t {
    const char* a;
    const char* b;
    bool by_name;
    int sign;
  };
  const case_t cases[] = {
      {"alpha", "Beta", false, -1},
      {"ALPHA", "alpha", false, 0},
      {"C:\\b\\setup.exe", "C:\\a\\zip.exe", false, 1},
      {"C:\\b\\setup.exe", "C:\\a\\zip.exe", true, -1},
      {"C:\\a\\x.exe", "C:\\b\\x.exe", true, -1},
      {"x.exe", "C:\\x.exe", true, -1},
      {"abc", "ab", true, 1},
      {"", "anything", false, 0},
  };
  for (const case_t& k : cases) {
    const int c = icmp_ex_texts(k.a, k.b, k.by_name);
    EXPECT_EQ((c > 0) - (c < 0), k.sign) << k.a << " / " << k.b;
  }
}

// The map walks in ascending order, keeps the last spelling of an equal
// key, and never takes an empty text (which would equal every key).
TEST(SortedTexts, TheMapKeepsOneSpellingPerKeyAndNoEmptyText) {
  sorted_text_map map;
  set_icmp_ex_file_name_order(false);
  for (const char* text : {"beta", "", "Alpha", "gamma", "", "ALPHA", "Beta", ""}) insert_sorted_text(map, text);
  std::vector<std::string> walked;
  for (auto* n = map.first(); n; n = sorted_text_map::next(n)) walked.emplace_back(n->key.c_str());
  EXPECT_EQ(walked, (std::vector<std::string>{"ALPHA", "Beta", "gamma"}));
}

// Processes by file name, equal paths in any case once, and the special
// processes always.
TEST_F(ValueDialogs, TheProcessDialogSortsByFileName) {
  const GUID ids[] = {{1, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}}, {2, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}}, {3, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}}};
  add_process(ids[0], "C:\\b\\setup.exe");
  add_process(ids[1], "C:\\a\\zip.exe");
  add_process(ids[2], "c:\\A\\ZIP.exe");
  auto c = column<process_filter>("fld_5_16");
  process_filter_dlg dialog;
  dialog.set_field_info(c.field.get());
  dialog.selected = {_string("SYSTEM")};
  std::vector<listed_row> paths, names;
  EXPECT_EQ(run(dialog, [&](HWND d) {
              paths = rows_of(d, 2);
              names = rows_of(d, 1);
            }),
            IDOK);
  ASSERT_EQ(paths.size(), 4u);
  EXPECT_EQ(paths[0], (listed_row{"NETBIOS", CHECK_OFF}));
  EXPECT_EQ(paths[1], (listed_row{"C:\\b\\setup.exe", CHECK_OFF}));
  EXPECT_EQ(paths[2], (listed_row{"SYSTEM", CHECK_ON}));
  EXPECT_EQ(_stricmp(paths[3].text.c_str(), "C:\\a\\zip.exe"), 0);
  EXPECT_EQ(names[1].text, "setup.exe");
}

// Reasons of the table and the built-in ones, each text once, in order.
TEST_F(ValueDialogs, TheReasonDialogOffersTheBuiltInReasons) {
  add_reason(1, "My rule");
  add_reason(2, "my RULE");
  auto c = column<reason_filter>("fld_6_21");
  reason_filter_dlg dialog;
  dialog.set_field_info(c.field.get());
  std::vector<listed_row> rows;
  EXPECT_EQ(run(dialog, [&](HWND d) { rows = rows_of(d); }), IDOK);
  ASSERT_GT(rows.size(), 20u);
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_LT(_stricmp(rows[i - 1].text.c_str(), rows[i].text.c_str()), 0);
  auto has = [&](const char* text) {
    return std::any_of(rows.begin(), rows.end(), [&](auto& r) { return _stricmp(r.text.c_str(), text) == 0; });
  };
  EXPECT_TRUE(has("my rule"));
  EXPECT_TRUE(has("Blocked by Component Control"));
}

// The number and process dialogs once their reading has ended.
TEST_F(ValueDialogs, TheDialogsLook) {
  add_rows({{{4, bytes_of_value<int32_t>(443)}}});
  add_process(GUID{1, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}}, "C:\\b\\setup.exe");
  auto numbers = column<number_filter>("fld_4_7");
  number_filter_dlg number_dialog;
  number_dialog.set_field_info(numbers.field.get());
  number_dialog.selected = {443, 99};
  auto processes = column<process_filter>("fld_5_16");
  process_filter_dlg process_dialog;
  process_dialog.set_field_info(processes.field.get());
  process_dialog.selected = {_string("SYSTEM")};
  const struct {
    const char* picture;
    rules_dlg_base* dialog;
  } cases[] = {{"number_dialog", &number_dialog}, {"process_dialog", &process_dialog}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture);
    bool matches = false;
    EXPECT_EQ(run(*c.dialog, [&](HWND d) { matches = hbtest::matches_reference(d, c.picture); }, IDCANCEL), IDCANCEL);
    EXPECT_TRUE(matches);
  }
}

}  // namespace
}  // namespace logtest
