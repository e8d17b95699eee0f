// The "IPAddr" control in a test dialog that names the class in its
// template: typing across the octet fields, the octet check, reading and
// setting the address, its notifications and its look.
#include <cstring>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "ctrls_fixture.h"
#include "hb_input.h"
#include "hb_pictures.h"
#include "hb_recording.h"
#include "ipaddr/ipaddr_record.h"

namespace ctrlstest {
namespace {

constexpr int kAddress = 100;
constexpr int kReadOnlyAddress = 101;

// A DLGTEMPLATE in memory: a dialog with two "IPAddr" controls, OK and Cancel.
class template_writer {
 public:
  void word(WORD w) { data_.push_back(w); }
  void dword(DWORD d) {
    word(LOWORD(d));
    word(HIWORD(d));
  }
  void text(const char* s) {
    while (*s) word(static_cast<WORD>(*s++));
    word(0);
  }
  void align() {
    if (data_.size() % 2) word(0);
  }
  void item(DWORD style, short x, short y, short cx, short cy, WORD id, const char* cls, const char* title) {
    align();
    dword(style | WS_CHILD | WS_VISIBLE);
    dword(0);
    for (short v : {x, y, cx, cy}) word(static_cast<WORD>(v));
    word(id);
    text(cls);
    text(title);
    word(0);
  }
  const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(data_.data()); }

 private:
  std::vector<WORD> data_;
};

template_writer test_dialog(DWORD address_style) {
  template_writer t;
  t.dword(WS_POPUP | WS_CAPTION | DS_SETFONT | DS_MODALFRAME);
  t.dword(0);
  t.word(4);
  for (short v : {0, 0, 160, 60}) t.word(static_cast<WORD>(v));
  t.word(0);
  t.word(0);
  t.text("Address");
  t.word(8);
  t.text("MS Shell Dlg");
  t.item(WS_TABSTOP | address_style, 7, 7, 80, 13, kAddress, "IPAddr", "");
  t.item(WS_TABSTOP, 7, 24, 80, 13, kReadOnlyAddress, "IPAddr", "");
  t.item(WS_TABSTOP | BS_DEFPUSHBUTTON, 103, 7, 50, 14, IDOK, "Button", "OK");
  t.item(WS_TABSTOP, 103, 24, 50, 14, IDCANCEL, "Button", "Cancel");
  return t;
}

// The control notifications the dialog received: id and code.
std::vector<std::pair<int, int>> g_commands;

INT_PTR CALLBACK record_commands(HWND, UINT message, WPARAM wparam, LPARAM) {
  if (message == WM_COMMAND) g_commands.emplace_back(LOWORD(wparam), HIWORD(wparam));
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

int answer_ok(void*, HWND, LPCSTR, LPCSTR, UINT) {
  return IDOK;
}

class IpAddress : public CtrlsModule {
 protected:
  void SetUp() override {
    install_shipped();
    HbSetMessageBoxHandler(answer_ok, nullptr);
  }
  void TearDown() override {
    if (dialog) DestroyWindow(dialog);
    HbSetMessageBoxHandler(nullptr, nullptr);
    CtrlsModule::TearDown();
  }
  void open(DWORD address_style = 0) {
    const template_writer t = test_dialog(address_style);
    dialog = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), t.get(), nullptr, record_commands, 0);
    ASSERT_NE(dialog, nullptr);
    control = GetDlgItem(dialog, kAddress);
    ASSERT_NE(control, nullptr);
    ShowWindow(dialog, SW_SHOW);
    SetFocus(control);
    hbtest::pump_dialog(dialog);
    g_commands.clear();
  }
  HWND field(int index) const { return GetDlgItem(control, index + 1); }
  std::vector<std::string> texts() const {
    std::vector<std::string> result;
    for (int i = 0; i < 4; ++i) result.push_back(hbtest::text_of(field(i)));
    return result;
  }
  // The index of the field with the focus, -1 for none of them.
  int focused_field() const {
    for (int i = 0; i < 4; ++i)
      if (GetFocus() == field(i)) return i;
    return -1;
  }
  std::pair<int, int> selection(int index) const {
    DWORD start = 0, end = 0;
    SendMessageA(field(index), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {static_cast<int>(start), static_cast<int>(end)};
  }
  // Keys as a person types them: '\b' Backspace, '<' and '>' the arrows.
  // Text without those may come in one call, before the control has seen
  // any of it.
  void keys(const std::string& typed, bool at_once = false) {
    if (at_once && typed.find_first_of("\b<>") == std::string::npos) {
      HbInputText(typed.c_str());
      hbtest::pump_dialog(dialog);
      return;
    }
    for (char c : typed) {
      if (c == '\b' || c == '<' || c == '>')
        HbInputKeyPress(c == '\b' ? VK_BACK : c == '<' ? VK_LEFT : VK_RIGHT);
      else
        HbInputText(std::string(1, c).c_str());
      hbtest::pump_dialog(dialog);
    }
  }
  void set_wildcards(bool allowed) {
    SendMessageA(control, IPADDR_SETWILDCARDS, allowed, 0);
  }

  HWND dialog = nullptr;
  HWND control = nullptr;
};

TEST_F(IpAddress, TypingMovesAcrossTheFields) {
  struct typing_case {
    const char* typed;
    bool wildcards;
    std::vector<std::string> texts;
    int focus;
  } const cases[] = {
      {"1921", false, {"192", "1", "", ""}, 1},
      {"300", false, {"255", "", "", ""}, 0},
      {"*", false, {"", "", "", ""}, 0},
      {"*", true, {"*", "", "", ""}, 1},
      {"10.1.2.3", false, {"10", "1", "2", "3"}, 3},
      {"1..2", false, {"1", "2", "", ""}, 1},
      {".5", false, {"5", "", "", ""}, 0},
      {"12 5", false, {"12", "5", "", ""}, 1},
      {"1a-", false, {"1", "", "", ""}, 0},
      {"1.2.3.4.5", false, {"1", "2", "3", "45"}, 3},
      {"10.2\b\b", false, {"1", "", "", ""}, 0},
      {"10.2<<", false, {"10", "2", "", ""}, 0},
      {"10.2<<>>", false, {"10", "2", "", ""}, 1},
  };
  for (bool at_once : {false, true})
    for (const typing_case& c : cases) {
      SCOPED_TRACE(std::string(c.typed) + (at_once ? " in one call" : " key by key"));
      open();
      set_wildcards(c.wildcards);
      keys(c.typed, at_once);
      EXPECT_EQ(texts(), c.texts);
      EXPECT_EQ(focused_field(), c.focus);
      DestroyWindow(dialog);
      dialog = nullptr;
    }
}

TEST_F(IpAddress, AnOutOfRangeOctetIsCorrectedSelectedAndKeepsTheFocus) {
  open();
  keys("300");
  EXPECT_EQ(texts()[0], "255");
  EXPECT_EQ(selection(0), std::make_pair(0, 3));
  EXPECT_EQ(focused_field(), 0);

  // Leaving a field with an octet out of range keeps the focus there and
  // tells the dialog nothing.
  SetWindowTextA(field(1), "999");
  SetFocus(field(1));
  hbtest::pump_dialog(dialog);
  g_commands.clear();
  SetFocus(GetDlgItem(dialog, IDOK));
  hbtest::pump_dialog(dialog);
  EXPECT_EQ(texts()[1], "255");
  EXPECT_EQ(focused_field(), 1);
  for (const auto& command : g_commands) EXPECT_NE(command.second, EN_KILLFOCUS);
}

TEST_F(IpAddress, WithoutValidationOctetsStayAsTyped) {
  open(IPADDR_NOVALIDATE);
  keys("300");
  EXPECT_EQ(texts()[0], "300");
  EXPECT_EQ(focused_field(), 1);
}

TEST_F(IpAddress, FocusChangesReachTheDialogWithTheControlsId) {
  open();
  keys("1.");
  SetFocus(GetDlgItem(dialog, IDOK));
  hbtest::pump_dialog(dialog);
  // Moving between the control's own fields is reported too.
  const std::vector<std::pair<int, int>> expected{
      {kAddress, EN_KILLFOCUS}, {kAddress, EN_SETFOCUS}, {kAddress, EN_KILLFOCUS}};
  std::vector<std::pair<int, int>> focus_notices;
  for (const auto& command : g_commands)
    if (command.first == kAddress) focus_notices.push_back(command);
  EXPECT_EQ(focus_notices, expected);
}

TEST_F(IpAddress, ReadingTheAddress) {
  struct read_case {
    std::vector<std::string> fields;
    BOOL report;
    LRESULT result;
    ipaddr_record record;
    std::vector<std::string> after;
    std::vector<std::string> boxes;
    int focus;
  } const cases[] = {
      {{"10", "1", "", "5"}, FALSE, 0, {{}, {}, 3}, {"10", "1", "", "5"}, {}, 2},
      {{"10", "1", "", "5"}, TRUE, 0, {{}, {}, 3}, {"10", "1", "", "5"}, {"Incomplete IP address"}, 2},
      {{"", "", "", ""}, TRUE, 0, {{}, {}, 1}, {"", "", "", ""}, {"Incomplete IP address"}, 0},
      {{"10", "*", "300", "7"}, TRUE, 1, {{10, 0, 255, 7}, {255, 0, 255, 255}, 0}, {"10", "*", "255", "7"}, {}, -1},
  };
  for (const read_case& c : cases) {
    open();
    SetFocus(GetDlgItem(dialog, IDOK));
    for (int i = 0; i < 4; ++i) SetWindowTextA(field(i), c.fields[static_cast<size_t>(i)].c_str());
    ipaddr_record record{};
    std::memset(&record, 0xAB, sizeof record);
    EXPECT_EQ(SendMessageA(control, IPADDR_GETADDRESS, c.report, reinterpret_cast<LPARAM>(&record)), c.result);
    EXPECT_EQ(std::memcmp(&record, &c.record, sizeof record), 0);
    EXPECT_EQ(texts(), c.after);
    EXPECT_EQ(boxes(), c.boxes);
    EXPECT_EQ(focused_field(), c.focus);
    DestroyWindow(dialog);
    dialog = nullptr;
  }
  open();
  EXPECT_EQ(SendMessageA(control, IPADDR_GETADDRESS, TRUE, 0), 0);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(IpAddress, SettingTheAddressShowsMarksAsWildcards) {
  open();
  const ipaddr_record record{{10, 0, 0, 1}, {255, 255, 0, 255}, 0};
  EXPECT_EQ(SendMessageA(control, IPADDR_SETADDRESS, 0, reinterpret_cast<LPARAM>(&record)), 1);
  EXPECT_EQ(texts(), (std::vector<std::string>{"10", "0", "*", "1"}));
  EXPECT_EQ(SendMessageA(control, IPADDR_SETADDRESS, 0, 0), 1);
  EXPECT_EQ(texts(), (std::vector<std::string>{"", "", "", ""}));
}

TEST_F(IpAddress, LooksEditableReadOnlyAndDisabled) {
  open();
  const ipaddr_record address{{192, 168, 0, 1}, {255, 255, 0, 255}, 0};
  SendMessageA(control, IPADDR_SETADDRESS, 0, reinterpret_cast<LPARAM>(&address));
  HWND read_only = GetDlgItem(dialog, kReadOnlyAddress);
  const ipaddr_record other{{10, 0, 0, 255}, {255, 255, 255, 255}, 0};
  SendMessageA(read_only, IPADDR_SETADDRESS, 0, reinterpret_cast<LPARAM>(&other));
  EXPECT_EQ(SendMessageA(read_only, IPADDR_SETREADONLY, TRUE, 0), 1);
  SetFocus(GetDlgItem(dialog, IDOK));
  hbtest::pump_dialog(dialog);
  EXPECT_TRUE(hbtest::matches_reference(dialog, "ipaddr_editable_read_only"));
  EnableWindow(control, FALSE);
  EXPECT_TRUE(hbtest::matches_reference(dialog, "ipaddr_disabled"));
}

// A control named only by its class gets its object from the class: the
// object goes with the window, whether the control is destroyed on its own
// or with its parent, and nothing of it is touched afterwards (the
// sanitizer build sees a use after free).
TEST_F(IpAddress, AnObjectTheClassMadeGoesWithItsWindow) {
  constexpr int kWindows = 32;
  auto make = [](HWND parent, int id) {
    return CreateWindowExA(WS_EX_CLIENTEDGE, "IPAddr", "", WS_CHILD | WS_VISIBLE, 10, 10 + 30 * (id % 2), 120, 22,
                           parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  };
  // Two controls in a container of their own, the first typed into, gone with the container.
  auto type_and_destroy_pair = [&make](HWND parent) {
    HWND container = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 100, parent, nullptr,
                                     nullptr, nullptr);
    HWND first = make(container, kAddress);
    make(container, kReadOnlyAddress);
    SetFocus(GetDlgItem(first, 1));
    for (const char* typed : {"1", "0", ".", "1"}) {
      HbInputText(typed);
      HbPumpMessages();
    }
    EXPECT_EQ(hbtest::text_of(GetDlgItem(first, 2)), "1");
    DestroyWindow(container);
  };
  // What the test's windows record is no part of the count.
  auto live_blocks = [] {
    hbtest::recording().clear();
    return live_blocks_of_this_thread();
  };
  HWND parent = hbtest::make_parent();
  // The first round fills whatever the window manager, its input and the class library keep.
  type_and_destroy_pair(parent);

  const long before = live_blocks();
  std::vector<HWND> controls;
  for (int i = 0; i < kWindows; ++i) controls.push_back(make(parent, kAddress + i));
  for (HWND c : controls) ASSERT_NE(c, nullptr);
  // Each live control holds at least its object.
  EXPECT_GE(live_blocks() - before, kWindows);
  for (HWND c : controls) {
    SendMessageA(c, IPADDR_SETWILDCARDS, TRUE, 0);
    EXPECT_TRUE(DestroyWindow(c));
    EXPECT_FALSE(IsWindow(c));
  }
  EXPECT_LT(live_blocks() - before, kWindows);

  for (int i = 0; i < kWindows / 2; ++i) type_and_destroy_pair(parent);
  EXPECT_LT(live_blocks() - before, kWindows);
  DestroyWindow(parent);
}

}  // namespace
}  // namespace ctrlstest
