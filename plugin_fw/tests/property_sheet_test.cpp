// The base library's sheets: property_sheet_impl's run with pages of one
// size and centring, page_impl's notifications, Apply and RT_DLGINIT lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/module.h"
#include "mfc_test_ids.h"
#include "mfc_test_kit.h"
#include "plugin_fw/sheets/page_impl.h"
#include "plugin_fw/sheets/property_sheet_impl.h"

namespace {

using mfctest::scripted;
using strings = std::vector<std::string>;

// The executable's own handle goes to the global module object before each test, because the
// dialog templates used here are resources of that executable.
class BaseSheets : public ::testing::Test {
 protected:
  void SetUp() override {
    get_module()->init(GetModuleHandleA(nullptr));
    HbTestReset(HB_RESET_INPUT);
  }
};

// The page keeps a reference to the caller's log, so the log must be declared before the page and
// outlive it. Only on_apply writes to it; the other two overrides just return their preset
// answers.
class recording_page : public page_impl {
 public:
  recording_page(int id, strings& log) : page_impl(id), log_(log) {}
  // Zero accepts both notifications under the Windows property sheet convention, so a page left at
  // its defaults can be shown and left freely.
  int set_active_answer = 0;
  int kill_active_answer = 0;

  void on_apply() override {
    log_.push_back("apply");
    // The base handler must still run, because it is what turns the Apply button off again.
    page_impl::on_apply();
  }
  int on_set_active() override { return set_active_answer; }
  int on_kill_active() override { return kill_active_answer; }

 private:
  strings& log_;
};

// A writable copy of a template resource.
std::vector<unsigned char> template_copy(int id) {
  // A null module means the running executable. The lookup is not checked, so the id must name a
  // dialog that is linked in. Resource memory is read-only, hence the copy for sheets that rewrite
  // a template.
  HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(id), RT_DIALOG);
  auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, found)));
  return std::vector<unsigned char>(bytes, bytes + SizeofResource(nullptr, found));
}

std::pair<short, short> size_of(const unsigned char* bytes) {
  // An extended template has 0xFFFF in its second word, where a plain one has the high half of its
  // style. The width follows 22 bytes of header in the extended form and 14 in the plain one, and
  // the height comes right after it.
  WORD signature;
  std::memcpy(&signature, bytes + 2, 2);
  short size[2];
  std::memcpy(size, bytes + (signature == 0xFFFF ? 22 : 14), sizeof size);
  return {size[0], size[1]};
}

TEST_F(BaseSheets, InMemoryPagesTakeTheLargestSizeAndResourcePagesKeepTheirs) {
  strings log;
  recording_page wide(IDD_PAGE_WIDE, log), tall(IDD_PAGE_TALL, log), resource(IDD_PAGE_TALL, log);
  // These buffers must outlive the run: the sheet gets pointers into them, and the test reads the
  // sizes from them afterwards.
  auto wide_bytes = template_copy(IDD_PAGE_WIDE), tall_bytes = template_copy(IDD_PAGE_TALL);
  property_sheet_impl sheet;
  sheet.set_caption("Sizes");
  sheet.add_page(wide, reinterpret_cast<DLGTEMPLATE*>(wide_bytes.data()));
  sheet.add_page(tall, reinterpret_cast<DLGTEMPLATE*>(tall_bytes.data()));
  sheet.add_page(resource, GetModuleHandleA(nullptr));
  scripted script({[](HWND) {}});
  sheet.run(nullptr);
  // The wide template brings the width of 200 and the tall one, 180 by 120, the height. Both
  // buffers are rewritten in place to the joint maximum.
  EXPECT_EQ(size_of(wide_bytes.data()), (std::pair<short, short>{200, 120}));
  EXPECT_EQ(size_of(tall_bytes.data()), (std::pair<short, short>{200, 120}));
  EXPECT_EQ(size_of(template_copy(IDD_PAGE_TALL).data()), (std::pair<short, short>{180, 120}));
}

TEST_F(BaseSheets, TheFirstPageCentresTheSheetOverItsParentOrTheDesktop) {
  for (bool with_parent : {false, true}) {
    // This parent spans 40 to 640 and 30 to 530, so the sheet's centre must land within a pixel of
    // (340, 280).
    HWND parent = with_parent
                      ? CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 40, 30, 600, 500,
                                        nullptr, nullptr, GetModuleHandleA(nullptr), nullptr)
                      : nullptr;
    RECT area{};
    GetWindowRect(parent ? parent : GetDesktopWindow(), &area);
    strings log;
    recording_page page(IDD_PAGE_WIDE, log);
    property_sheet_impl sheet;
    sheet.add_page(page, GetModuleHandleA(nullptr));
    RECT placed{};
    bool attached = false;
    // Position and handle are read inside the script because the sheet's window no longer exists
    // once run returns.
    scripted script({[&](HWND s) {
      GetWindowRect(s, &placed);
      attached = sheet.window == s;
    }});
    sheet.run(parent);
    EXPECT_TRUE(attached) << with_parent;
    EXPECT_TRUE(sheet.centred);
    // The tolerance of one pixel absorbs the integer halving of odd widths and heights.
    EXPECT_NEAR((placed.left + placed.right) / 2, (area.left + area.right) / 2, 1) << with_parent;
    EXPECT_NEAR((placed.top + placed.bottom) / 2, (area.top + area.bottom) / 2, 1) << with_parent;
    EXPECT_EQ(sheet.window, nullptr);  // detached with the sheet's window
    // The parent goes last, since destroying an owner window also destroys the windows it owns.
    if (parent) DestroyWindow(parent);
  }
}

TEST_F(BaseSheets, OkAppliesThePagesAndCancelDoesNot) {
  // Each pair holds the button to press and the value run must return for it.
  const std::pair<int, int> cases[] = {{IDOK, 1}, {IDCANCEL, 0}};
  for (auto [button, result] : cases) {
    strings log;
    recording_page page(IDD_PAGE_WIDE, log);
    property_sheet_impl sheet;
    sheet.add_page(page, GetModuleHandleA(nullptr));
    scripted script({[&](HWND s) { SendMessageA(GetDlgItem(s, button), BM_CLICK, 0, 0); }});
    EXPECT_EQ(sheet.run(nullptr), result);
    EXPECT_EQ(log, button == IDOK ? strings{"apply"} : strings{});
  }
}

TEST_F(BaseSheets, PageNotificationsAnswerThroughTheirStepsAndTheDialogResult) {
  strings log;
  recording_page page(IDD_PAGE_WIDE, log);
  // A nonzero answer refuses to let the page lose activation.
  page.kill_active_answer = 1;
  property_sheet_impl sheet;
  sheet.add_page(page, GetModuleHandleA(nullptr));
  LRESULT kill_answer = 0;
  LONG stored = 0;
  strings after_other_control, after_control_zero;
  scripted script({[&](HWND s) {
    PSHNOTIFY n{};
    n.hdr.hwndFrom = s;
    n.hdr.code = PSN_KILLACTIVE;
    // A dialog hands back a notification's answer through DWL_MSGRESULT, so the value must show up
    // both as the result of SendMessage and in the window's stored long.
    kill_answer = SendMessageA(page.window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
    stored = GetWindowLongA(page.window, DWL_MSGRESULT);
    n.hdr.code = PSN_APPLY;
    // The sheet's own notifications arrive with control id 0. With id 5 the same PSN_APPLY must be
    // ignored, so the log is still empty when it is copied.
    SendMessageA(page.window, WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&n));
    after_other_control = log;
    SendMessageA(page.window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
    after_control_zero = log;
  }});
  sheet.run(nullptr);
  EXPECT_EQ(kill_answer, 1);
  EXPECT_EQ(stored, 1);
  EXPECT_EQ(after_other_control, strings{});
  EXPECT_EQ(after_control_zero, strings{"apply"});
}

TEST_F(BaseSheets, SetModifiedTurnsApplyOnAndTheDefaultApplyTurnsItOff) {
  strings log;
  recording_page page(IDD_PAGE_WIDE, log);
  property_sheet_impl sheet;
  sheet.add_page(page, GetModuleHandleA(nullptr));
  std::vector<bool> apply_enabled;
  scripted script({[&](HWND s) {
    HWND apply = GetDlgItem(s, IDD_PROPSHEET_APPLY);
    apply_enabled.push_back(IsWindowEnabled(apply));
    page.set_modified(true);
    apply_enabled.push_back(IsWindowEnabled(apply));
    // Calling the handler directly, with no PSN_APPLY sent, shows that the base on_apply itself
    // disables the button.
    page.on_apply();
    apply_enabled.push_back(IsWindowEnabled(apply));
  }});
  sheet.run(nullptr);
  EXPECT_EQ(apply_enabled, (std::vector<bool>{false, true, false}));
}

TEST_F(BaseSheets, APageFillsItsListsFromItsInitialisationResource) {
  strings log;
  recording_page page(IDD_SHEET_PAGE, log);
  property_sheet_impl sheet;
  sheet.add_page(page, GetModuleHandleA(nullptr));
  std::string list_item, combo_item;
  scripted script({[&](HWND) {
    char text[32] = {};
    // LB_GETTEXT takes no buffer size, so the text must fit in 32 bytes with its zero.
    SendDlgItemMessageA(page.window, IDC_PAGE_LIST, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
    list_item = text;
    COMBOBOXEXITEMA item{};
    char combo[32] = {};
    item.mask = CBEIF_TEXT;
    item.iItem = 0;
    item.pszText = combo;
    // The limit counts characters, which equals the byte size here because the ANSI structure is
    // used.
    item.cchTextMax = sizeof combo;
    SendDlgItemMessageA(page.window, IDC_PAGE_COMBO_EX, CBEM_GETITEMA, 0,
                        reinterpret_cast<LPARAM>(&item));
    combo_item = combo;
  }});
  sheet.run(nullptr);
  EXPECT_EQ(list_item, "One");
  EXPECT_EQ(combo_item, "Two");
}

}  // namespace
