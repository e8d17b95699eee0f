// The filter editor driven as a person would: its field list and checks,
// the rule it gives the description control, the port filter suspended by
// the protocol filter, and the checks of OK.
#include <gtest/gtest.h>

#include <hb_input.h>
#include <hb_testing.h>

#include <commctrl.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "filter_support.h"
#include "filters/ip_addr_filter.h"
#include "filters/list_filters.h"
#include "filters/port_filters.h"
#include "hb_pictures.h"
#include "hb_test.h"
#include "interfaces/hb_cmn_ids.h"
#include "log_fixture.h"
#include "module/resource_ids.h"
#include "ui/filter_dlg.h"

namespace logtest {
namespace {

class FilterEditor : public LogModule {
 protected:
  void SetUp() override {
    LogModule::SetUp();
    HbTestReset(HB_RESET_MESSAGE_BOXES);
    offer_hb_cmn(true);
    std::filesystem::copy_file(hbtest::test_dir() + "/hb_test_rule_ctrl.dll", folder + "hb_ctrls.dll");
    owner = CreateWindowExA(0, "STATIC", "grid", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                            nullptr);
    for (auto [section, name] : {std::pair{"Mine", "My view"}, std::pair{"Other", "Taken"}})
      WritePrivateProfileStringA(section, "DisplayName", name, ini_path().c_str());
  }
  void TearDown() override {
    DestroyWindow(owner);
    offer_hb_cmn(false);
    LogModule::TearDown();
  }
  // A column of the owner's list with a filter of the kind loaded from text.
  void add(const char* kind, const char* caption, const char* text) {
    auto f = filter_column(caption, caption, kind);
    f->create_filter(owner);
    f->load_filter(text);
    fields.add(f.release());
  }
  // Runs the editor over the owner's list with a script; its result.
  INT_PTR run(filter_dlg& dialog, std::function<bool(HWND, int)> act) {
    dialog.set_filter_fields(fields, owner);
    dialog.set_section_name("Mine");
    dialog.filter_name.assign("My view");
    hbtest::modal_script script(std::move(act));
    return dialog.run_modal(owner);
  }
  std::string message(int index) {
    HB_MSGBOX_RECORD record{};
    if (!HbMessageBoxGet(index, &record)) return "<none>";
    return std::string(record.caption) + ": " + record.text;
  }

  filter_field_list fields;
  HWND owner = nullptr;
};

std::vector<std::string> rule_lines(HWND dialog) {
  HWND box = GetDlgItem(dialog, IDC_FILTER_RULE);
  std::vector<std::string> lines;
  const int count = static_cast<int>(SendMessageA(box, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char text[512] = {};
    SendMessageA(box, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    lines.emplace_back(text);
  }
  return lines;
}

std::vector<int> checks(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_FILTER_FIELDS);
  std::vector<int> states;
  const int rows = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < rows; ++row)
    states.push_back(static_cast<int>(SendMessageA(list, CHECK_LIST_GET_CHECK, row << 16, 0)));
  return states;
}

// Selects a row and presses the space bar on it.
void toggle(HWND dialog, int row) {
  HWND list = GetDlgItem(dialog, IDC_FILTER_FIELDS);
  LVITEMA state = {};
  state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
  PostMessageA(list, WM_CHAR, ' ', 0);
}

void press(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

TEST_F(FilterEditor, WithoutFiltersThereIsNoRuleToConfirm) {
  add("RULE_UNKNOWN", "Odd", "");
  add("", "Plain", "");
  filter_dlg dialog;
  int rows = -1;
  const INT_PTR result = run(dialog, [&](HWND d, int step) {
    if (step == 0) {
      rows = static_cast<int>(SendDlgItemMessageA(d, IDC_FILTER_FIELDS, LVM_GETITEMCOUNT, 0, 0));
      press(d, IDOK);
      return true;
    }
    press(d, IDCANCEL);
    return false;
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(rows, 0);
  // The unknown kind in the owner's list and in the editor's copy, then OK's.
  EXPECT_EQ(HbMessageBoxCount(), 3);
  EXPECT_EQ(message(2), "Error: You must select at least one rule");
}

// The port filter is suspended while the protocol filter is off: state 2,
// which the space bar cannot change, and no line in the rule. Switching the
// protocol filter on switches the port filter off, to be switched on.
TEST_F(FilterEditor, ThePortFilterFollowsTheProtocolFilter) {
  add("RULE_PROTOCOL", "Protocol", "{Enable:=0}{Prot0:=6}");
  add("RULE_PORT", "Remote Port", "{Enable:=1}{Ports:=80}");
  filter_dlg dialog;
  std::vector<std::vector<int>> states;
  std::vector<std::vector<std::string>> lines;
  const INT_PTR result = run(dialog, [&](HWND d, int step) {
    states.push_back(checks(d));
    lines.push_back(rule_lines(d));
    switch (step) {
      case 0: toggle(d, 1); return true;
      case 1: toggle(d, 0); return true;
      case 2: toggle(d, 1); return true;
      default: press(d, IDOK); return false;
    }
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(states, (std::vector<std::vector<int>>{{0, 2}, {0, 2}, {1, 0}, {1, 1}}));
  const std::vector<std::string> none, protocol = {"Where the Protocol is [TCP]"};
  const std::vector<std::string> both = {"Where the Protocol is [TCP]",
                                         "   and Where the Remote Port is [80]"};
  EXPECT_EQ(lines, (std::vector<std::vector<std::string>>{none, none, protocol, both}));
  EXPECT_STREQ(dialog.filter_name.c_str(), "My view");
  // The owner takes the edited copies back.
  copy_filter_field_list(dialog.get_filter_fields(), fields, owner);
  EXPECT_EQ(saved(*fields.first->data->get_filter()), "{Enable:=1}{Prot0:=6}");
  EXPECT_EQ(saved(*fields.last->data->get_filter()), "{Enable:=1}{Ports:=80}");
}

struct name_case {
  const char* typed;
  bool accepted;
  const char* message;  // null: none
  const char* name;     // the name taken
};

TEST_F(FilterEditor, TheNameIsCheckedBeforeTheRule) {
  add("RULE_NUMBER", "Port", "{Enable:=1}{Values_0:=80}");
  const name_case cases[] = {
      {"", false, nullptr, ""},
      // The one-line box keeps no line break for "hb_log.ini" to get.
      {"two\r\nlines", true, nullptr, "two"},
      {"Taken", false,
       "Cannot Rename Filter: Cannot rename Taken: Filter with the name you specified already "
       "exists. Specify another filter name.",
       "Taken"},
      {"My view", true, nullptr, "My view"},
      {"New name", true, nullptr, "New name"},
  };
  for (const name_case& c : cases) {
    HbTestReset(HB_RESET_MESSAGE_BOXES);
    filter_dlg dialog;
    bool name_focused = false;
    const INT_PTR result = run(dialog, [&](HWND d, int step) {
      if (step == 0) {
        SetDlgItemTextA(d, IDC_FILTER_NAME, c.typed);
        press(d, IDOK);
        return true;
      }
      name_focused = GetFocus() == GetDlgItem(d, IDC_FILTER_NAME);
      press(d, IDCANCEL);
      return false;
    });
    EXPECT_EQ(result, c.accepted ? IDOK : IDCANCEL) << c.typed;
    EXPECT_EQ(HbMessageBoxCount(), c.message ? 1 : 0) << c.typed;
    if (c.message) {
      EXPECT_EQ(message(0), c.message);
    }
    EXPECT_STREQ(dialog.filter_name.c_str(), c.name);
    if (!c.accepted) {
      EXPECT_TRUE(name_focused) << c.typed;
    }
  }
}

// A switched-on filter without values is marked and OK refused.
TEST_F(FilterEditor, ARuleWithMissingValuesIsRefused) {
  add("RULE_NUMBER", "Port", "{Enable:=1}");
  add("RULE_STRING", "Name", "{Enable:=1}{Values_0:=a}");
  filter_dlg dialog;
  std::vector<std::string> lines;
  const INT_PTR result = run(dialog, [&](HWND d, int step) {
    if (step == 0) {
      press(d, IDOK);
      return true;
    }
    lines = rule_lines(d);
    press(d, IDCANCEL);
    return false;
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(lines, (std::vector<std::string>{"Where the Port is [Undefined]!",
                                             "   and Where the Name is [a]"}));
  ASSERT_EQ(HbMessageBoxCount(), 1);
  EXPECT_EQ(message(0),
            "Error: Some information is missing or incorrect. Please correct the highlighted "
            "items.");
}

// A filter's 1124 makes the open editor refresh; once the window is gone
// it reaches nothing.
TEST_F(FilterEditor, ChangesOfAFilterRefreshTheEditorWhileItIsOpen) {
  add("RULE_PROTOCOL", "Protocol", "{Enable:=1}{Prot0:=1}");
  add("RULE_PORT", "Remote Port", "{Enable:=0}{Ports:=80}");
  filter_dlg dialog;
  std::vector<std::vector<int>> states;
  run(dialog, [&](HWND d, int step) {
    states.push_back(checks(d));
    if (step == 0) {
      auto* protocol = static_cast<protocol_filter*>(dialog.get_filter_fields().first->data->get_filter());
      protocol->protocols->clear();
      protocol->protocols->add(17);
      dialog.notify(rule_notify::values_changed, 0, 0);
      states.push_back(checks(d));
      return true;
    }
    press(d, IDCANCEL);
    return false;
  });
  EXPECT_EQ(states, (std::vector<std::vector<int>>{{1, 2}, {1, 0}, {1, 0}}));
  EXPECT_EQ(dialog.get_window(), nullptr);
  EXPECT_EQ(dialog.notify(rule_notify::values_changed, 0, 0), -1);
}

// A click on a value in the rule opens the filter's own dialog; what the
// person chose shows in the rule at once.
TEST_F(FilterEditor, AClickOnAValueEditsIt) {
  add("RULE_IPADDR", "Remote Address", "{Enable:=1}");
  filter_dlg dialog;
  std::vector<std::vector<std::string>> lines;
  std::string inner;
  bool clicked = false;
  // The script is called whenever a loop is idle: the editor's before and
  // after the click, the address dialog's in between.
  const INT_PTR result = run(dialog, [&](HWND d, int) {
    char caption[64] = {};
    GetWindowTextA(d, caption, sizeof caption);
    if (std::string(caption) == "Choose address") {
      inner = caption;
      SetDlgItemTextA(d, IDC_HB_CMN_ADDRESSES, "10.0.0.0/255.0.0.0");
      press(d, IDOK);
      return true;
    }
    if (!clicked) {
      lines.push_back(rule_lines(d));
      PostMessageA(GetDlgItem(d, IDC_FILTER_RULE), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 2));
      clicked = true;
      return true;
    }
    if (inner.empty()) return true;
    lines.push_back(rule_lines(d));
    press(d, IDOK);
    return false;
  });
  EXPECT_EQ(inner, "Choose address");
  EXPECT_EQ(lines, (std::vector<std::vector<std::string>>{
                       {"Where the Remote Address is [Undefined]"},
                       {"Where the Remote Address is [10.0.0.0 (255.0.0.0)]"}}));
  EXPECT_EQ(result, IDOK);
  const auto* filter =
      static_cast<ip_addr_filter*>(dialog.get_filter_fields().first->data->get_filter());
  ASSERT_EQ(filter->entries.size(), 1u);
  EXPECT_EQ(filter->entries[0].text, "10.0.0.0 (255.0.0.0)");
}

TEST_F(FilterEditor, Looks) {
  add("RULE_PROTOCOL", "Protocol", "{Enable:=1}{Prot0:=6}");
  add("RULE_PORT", "Remote Port", "{Enable:=1}{Ports:=80}");
  add("RULE_NUMBER", "Port", "{Enable:=0}{Values_0:=80}");
  filter_dlg dialog;
  bool matches = false;
  std::vector<std::string> lines;
  run(dialog, [&](HWND d, int step) {
    if (step == 0) return true;  // the rule is built at the first idle moment
    lines = rule_lines(d);
    matches = hbtest::matches_reference(d, "filter_editor");
    press(d, IDCANCEL);
    return false;
  });
  EXPECT_EQ(lines, (std::vector<std::string>{"Where the Protocol is [TCP]", "   and Where the Remote Port is [80]"}));
  EXPECT_TRUE(matches);
}

}  // namespace
}  // namespace logtest
