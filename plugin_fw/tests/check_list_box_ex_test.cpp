// The check list box: item records, clicks in and beside the check square,
// Space, the parent's code 40, and how it looks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/module.h"
#include "hb_pictures.h"
#include "mfc_test_ids.h"
#include "mfc_test_kit.h"
#include "plugin_fw/mfc/check_list_box_ex.h"
#include "plugin_fw/mfc/help_dialog.h"

namespace {

using mfctest::scripted;

// A dialog with the check list of three items; item 2's check is disabled.
class check_dialog : public CHelpDialog {
 public:
  check_dialog() : CHelpDialog(IDD_CHECKLIST) {}
  CCheckListBoxEx list;
  std::vector<LPARAM> notified;  // the list windows that reported code 40

  // The list must be attached to its window before strings can be added to it. The items then
  // start as 0 checked, 1 unchecked, and 2 checked with its check disabled; the case tables below
  // count on these states.
  BOOL OnInitDialog() override {
    BOOL result = CHelpDialog::OnInitDialog();
    list.SubclassDlgItem(IDC_CHECKS, this);
    for (const char* text : {"Alpha", "Beta", "Gamma"}) list.AddString(text);
    list.EnableCheck(2, FALSE);
    list.SetCheck(1, FALSE);
    return result;
  }
  // Notes the lParam of the message being handled, which for a control's notice is its window, and
  // still passes the command on to the base class.
  LRESULT on_command(WPARAM wparam) override {
    if (LOWORD(wparam) == IDC_CHECKS && HIWORD(wparam) == CLBN_CHECKCHANGE_EX)
      notified.push_back(current.lParam);
    return CHelpDialog::on_command(wparam);
  }
};

class CheckListBoxEx : public ::testing::Test {
 protected:
  void SetUp() override {
    get_module()->init(GetModuleHandleA(nullptr));
    // Clears the simulated input, so that no key or click carries over from an earlier test.
    HbTestReset(HB_RESET_INPUT);
  }
};

// Gives a point x pixels from the item's left edge, at half its height, in the screen coordinates
// that HbInputClick is given. LB_GETITEMRECT answers in the list's client coordinates, hence the
// conversion.
POINT point_in_item(HWND list, int index, int x) {
  RECT r{};
  SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  return hbtest::screen_point(list, POINT{r.left + x, (r.top + r.bottom) / 2});
}

TEST_F(CheckListBoxEx, ANewItemStartsEnabledAndCheckedAndBadIndexesGiveZero) {
  check_dialog dialog;
  // The script is set up before DoModal, and its checks sit inside the step because the list
  // window exists only during the modal run.
  scripted script({[&](HWND) {
    CCheckListBoxEx& list = dialog.list;
    EXPECT_TRUE(list.IsCheckEnabled(0));
    EXPECT_TRUE(list.GetCheck(0));
    EXPECT_EQ(list.GetUserData(0), nullptr);
    int data = 0;
    check_item_record* record = list.SetUserData(0, &data);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(list.GetUserData(0), &data);
    // The item's data slot holds the record, and the user's pointer is kept by way of that record.
    // Code that stores its own value in the slot would displace the record.
    EXPECT_EQ(reinterpret_cast<check_item_record*>(list.GetItemDataPtr(0)), record);
    // With three items the valid indexes are 0 to 2, so -1 and 3 are the nearest bad ones on
    // either side.
    for (int bad : {-1, 3}) {
      EXPECT_FALSE(list.IsCheckEnabled(bad));
      EXPECT_FALSE(list.GetCheck(bad));
      EXPECT_EQ(list.SetUserData(bad, &data), nullptr);
      list.SetCheck(bad, TRUE);  // nothing happens
    }
  }});
  dialog.DoModal();
}

TEST_F(CheckListBoxEx, ClicksToggleOnlyInsideTheCheckSquareOfAnEnabledCheck) {
  struct click_case {
    const char* name;
    int item;
    int x;  // from the item's left edge
    BOOL checked_after;
    size_t notices;
    int selected_after;
  };
  // An x of 4 falls in the check square and 40 on the text. The item is selected in all four
  // cases, even where its check does not change and no notice is sent.
  const click_case cases[] = {
      {"in the square of a checked item", 0, 4, FALSE, 1, 0},
      {"in the square of an unchecked item", 1, 4, TRUE, 1, 1},
      {"on the text", 0, 40, TRUE, 0, 0},
      {"in the square of a disabled check", 2, 4, TRUE, 0, 2},
  };
  for (const click_case& c : cases) {
    // A new dialog for each case gives the same starting checks and an empty list of notices.
    check_dialog dialog;
    BOOL checked = -1;
    // Neither an index nor LB_ERR, which is -1, so a second step that did not run shows up as a
    // failure.
    int selected = -2;
    HWND list_window = nullptr;
    // The click is made in one step and its result read in the next, which leaves the modal loop
    // to handle the input in between.
    scripted script({[&](HWND) {
                       list_window = dialog.list.m_hWnd;
                       POINT p = point_in_item(dialog.list.m_hWnd, c.item, c.x);
                       HbInputClick(VK_LBUTTON, p.x, p.y);
                     },
                     [&](HWND) {
                       checked = dialog.list.GetCheck(c.item);
                       selected = dialog.list.GetCurSel();
                     }});
    dialog.DoModal();
    EXPECT_EQ(checked, c.checked_after) << c.name;
    EXPECT_EQ(selected, c.selected_after) << c.name;
    // Fatal on a wrong count, so that notified[0] below is read only when it exists.
    ASSERT_EQ(dialog.notified.size(), c.notices) << c.name;
    if (c.notices) {
      EXPECT_EQ(dialog.notified[0], reinterpret_cast<LPARAM>(list_window));
    }
  }
}

TEST_F(CheckListBoxEx, SpaceTogglesTheSelectedItemsCheck) {
  struct space_case {
    int item;
    BOOL checked_after;
    size_t notices;
  };
  // Item 0 goes from checked to unchecked, item 1 the other way, each with one notice. Item 2
  // keeps its check and sends none, as its check is disabled.
  const space_case cases[] = {{0, FALSE, 1}, {1, TRUE, 1}, {2, TRUE, 0}};
  for (const space_case& c : cases) {
    check_dialog dialog;
    BOOL checked = -1;
    scripted script({[&](HWND) {
                       // Key input goes to the window with the focus, so the list must have it
                       // before Space is pressed.
                       dialog.list.SetFocus();
                       dialog.list.SetCurSel(c.item);
                       HbInputKeyPress(VK_SPACE);
                     },
                     [&](HWND) { checked = dialog.list.GetCheck(c.item); }});
    dialog.DoModal();
    EXPECT_EQ(checked, c.checked_after) << c.item;
    EXPECT_EQ(dialog.notified.size(), c.notices) << c.item;
  }
}

TEST_F(CheckListBoxEx, LooksAsItsReference) {
  check_dialog dialog;
  scripted script({[&](HWND) {
                     dialog.list.SetFocus();
                     // With item 1 selected the picture shows three states at once: a checked
                     // item, an unchecked one under the selection, and a checked one whose check
                     // is disabled.
                     dialog.list.SetCurSel(1);
                   },
                   [&](HWND) {
                     hbtest::repaint(dialog.list.m_hWnd);
                     EXPECT_TRUE(
                         hbtest::matches_reference(dialog.list.m_hWnd, "check_list_box_ex"));
                   }});
  dialog.DoModal();
}

}  // namespace
