// Label editing with an "Edit" control over the item's label.
#include <gtest/gtest.h>

#include <optional>

#include <hb_testing.h>

#include <commctrl.h>

#include "lv_test_util.h"

using namespace lvtest;

namespace {

// Checks how a label edit begins and how it ends: by Enter, by Escape, by losing the focus or by
// the parent's refusal. The fixture answers the end notification itself: it stores the offered
// text in ended and replies with accept, so a test sets accept before it finishes an edit. Without
// an "Edit" class the tests are skipped.
class LabelEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA wc{};
    if (!GetClassInfoA(nullptr, "Edit", &wc)) GTEST_SKIP() << "no edit control in this build";
    HbTestReset(HB_RESET_INPUT);
    parent = make_parent(400, 300);
    list = make_list(parent, LVS_REPORT | LVS_EDITLABELS);
    add_column(list, 0, "Name", 150);
    add_item(list, 0, "alpha", 10);
    add_item(list, 1, "beta", 11);
    HbPumpMessages();
    // A null text means the edit was cancelled. It is stored as "<null>", which keeps it apart
    // from an empty ended, where no notification has come.
    recording().answer_notification(LVN_ENDLABELEDITA, [this](NMHDR* h, LRESULT* r) {
      auto* di = reinterpret_cast<NMLVDISPINFOA*>(h);
      ended = di->item.pszText ? std::optional<std::string>(di->item.pszText) : std::optional<std::string>("<null>");
      *r = accept;
      return true;
    });
  }
  void TearDown() override {
    // A skipped SetUp returns before the parent is made, so the handle may still be null.
    if (parent) DestroyWindow(parent);
  }
  // Gives null when the edit does not start, for example when the parent refuses it.
  HWND edit_item(int i) { return reinterpret_cast<HWND>(SendMessageA(list, LVM_EDITLABELA, i, 0)); }
  void type(const char* text) {
    HbInputText(text);
    HbPumpMessages();
  }
  void press(UINT vk) {
    HbInputKeyPress(vk);
    HbPumpMessages();
  }
  HWND parent = nullptr, list = nullptr;
  std::optional<std::string> ended;
  BOOL accept = TRUE;
};

TEST_F(LabelEdit, EnterKeepsTheTextWhenTheParentAgrees) {
  HWND edit = edit_item(1);
  ASSERT_TRUE(edit);
  EXPECT_EQ(SendMessageA(list, LVM_GETEDITCONTROL, 0, 0), reinterpret_cast<LRESULT>(edit));
  EXPECT_EQ(GetFocus(), edit);
  char buf[32] = {};
  GetWindowTextA(edit, buf, sizeof buf);
  EXPECT_STREQ(buf, "beta");
  EXPECT_EQ(notes_of(LVN_BEGINLABELEDITA).size(), 1u);
  type("gamma");  // replaces the selected text
  press(VK_RETURN);
  EXPECT_EQ(ended, std::optional<std::string>("gamma"));
  EXPECT_EQ(get_text(list, 1, 0), "gamma");
  // Ending the edit destroys the control and gives the focus back to the list.
  EXPECT_FALSE(IsWindow(edit));
  EXPECT_EQ(GetFocus(), list);
}

TEST_F(LabelEdit, RefusedOrCancelledEditsKeepTheOldText) {
  accept = FALSE;
  ASSERT_TRUE(edit_item(0));
  type("x");
  press(VK_RETURN);
  EXPECT_EQ(ended, std::optional<std::string>("x"));
  EXPECT_EQ(get_text(list, 0, 0), "alpha");
  accept = TRUE;
  // The same row can be edited again after a refusal. This time accept is TRUE, so it is Escape
  // alone that keeps the old text.
  ASSERT_TRUE(edit_item(0));
  type("y");
  press(VK_ESCAPE);
  EXPECT_EQ(ended, std::optional<std::string>("<null>"));
  EXPECT_EQ(get_text(list, 0, 0), "alpha");
  recording().answer_notification(LVN_BEGINLABELEDITA, [](NMHDR*, LRESULT* r) { return *r = TRUE, true; });
  EXPECT_FALSE(edit_item(0));
}

TEST_F(LabelEdit, F2AndLosingTheFocusEndTheEdit) {
  // F2 edits the focused row and reaches the list only with the keyboard focus, so both are set.
  set_state(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  SetFocus(list);
  press(VK_F2);
  HWND edit = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETEDITCONTROL, 0, 0));
  ASSERT_TRUE(edit);
  type("z");
  // Moving the focus away ends the edit like Enter does: the text is offered and kept.
  SetFocus(parent);
  HbPumpMessages();
  EXPECT_EQ(ended, std::optional<std::string>("z"));
  EXPECT_EQ(get_text(list, 0, 0), "z");
  EXPECT_FALSE(IsWindow(edit));
}

}  // namespace
