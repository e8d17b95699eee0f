// Label editing in the tree view: begun by message and by a slow second
// click, ended by Return (accepted or refused), Esc, losing the focus and
// TVM_ENDEDITLABELNOW, and a parent's subclass of the edit in a dialog loop.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "tree_test_util.h"

using namespace tvtest;

namespace {

// A label editor as a frame attaches it while the edit begins: it wants
// every key in a dialog and ends the edit through the tree itself.
WNDPROC g_editor_next = nullptr;
// Counts the edits ended through editor_box, so that a test can tell its own key handling from the
// edit control's.
int g_editor_endings = 0;

// Sits in front of the edit's own procedure. Return and Esc become TVM_ENDEDITLABELNOW to the
// tree, with TRUE for Esc meaning cancel. The edit may be gone when that call returns, so the key
// is not passed on. Everything else goes to g_editor_next, which must therefore be saved when this
// procedure is installed.
LRESULT CALLBACK editor_box(HWND edit, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_GETDLGCODE && IsWindowVisible(edit)) return 133;
  if (msg == WM_KEYDOWN && (wp == VK_RETURN || wp == VK_ESCAPE)) {
    ++g_editor_endings;
    SendMessageA(GetParent(edit), TVM_ENDEDITLABELNOW, wp == VK_ESCAPE, 0);
    return 0;
  }
  return CallWindowProcA(g_editor_next, edit, msg, wp, lp);
}

// Plays the parent of a tree with editable labels. The two notification handlers record what the
// tree reports and answer with accept and refuse_begin, which a test sets before it begins an
// edit.
class TreeEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA wc{};
    // Label editing needs the Edit class. Without it the tests are skipped before any window
    // exists, which is why TearDown checks the parent.
    if (!GetClassInfoA(nullptr, "Edit", &wc)) GTEST_SKIP() << "no edit control in this build";
    HbTestReset(HB_RESET_INPUT);
    parent = make_parent();
    tree = make_tree(parent, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS);
    alpha = insert(tree, TVI_ROOT, "Alpha");
    insert(tree, alpha, "Inner");
    beta = insert(tree, TVI_ROOT, "Beta");
    HbPumpMessages();
    recording().answer_notification(TVN_BEGINLABELEDITA, [this](NMHDR* h, LRESULT* r) {
      // The tree is asked for its edit control from inside the notification, because a parent may
      // want to change the edit before it is used.
      edit_during_begin = reinterpret_cast<HWND>(SendMessageA(tree, TVM_GETEDITCONTROL, 0, 0));
      auto* di = reinterpret_cast<NMTVDISPINFOA*>(h);
      begun_with = di->item.pszText ? di->item.pszText : "<null>";
      if (subclass_editor && edit_during_begin)
        g_editor_next = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(edit_during_begin, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editor_box)));
      *r = refuse_begin;
      return true;
    });
    recording().answer_notification(TVN_ENDLABELEDITA, [this](NMHDR* h, LRESULT* r) {
      auto* di = reinterpret_cast<NMTVDISPINFOA*>(h);
      // A null text is how the tree reports a cancelled edit. The marker keeps that apart from an
      // edit ended with an empty text.
      ended = di->item.pszText ? std::string(di->item.pszText) : std::string("<null>");
      edit_during_end = reinterpret_cast<HWND>(SendMessageA(tree, TVM_GETEDITCONTROL, 0, 0));
      *r = accept;
      return true;
    });
    g_editor_endings = 0;
  }
  void TearDown() override {
    if (parent) DestroyWindow(parent);
  }
  HWND begin(HTREEITEM item) {
    return reinterpret_cast<HWND>(SendMessageA(tree, TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(item)));
  }
  HWND parent = nullptr, tree = nullptr;
  HTREEITEM alpha{}, beta{};
  HWND edit_during_begin = nullptr, edit_during_end = nullptr;
  std::string begun_with;
  // Stays without a value until the tree reports the end of an edit, so a test can also show that
  // no such report came.
  std::optional<std::string> ended;
  BOOL accept = TRUE, refuse_begin = FALSE;
  bool subclass_editor = false;
};

TEST_F(TreeEdit, EditsBegunByMessageEndEachWay) {
  struct ending {
    const char* what;
    std::function<void()> end;
    BOOL accept;
    const char* ended;
    const char* label_after;
  };
  const ending endings[] = {
      {"Return accepted", [] { hbtest::press(VK_RETURN); }, TRUE, "gamma", "gamma"},
      {"Return refused", [] { hbtest::press(VK_RETURN); }, FALSE, "gamma", "Beta"},
      {"Esc", [] { hbtest::press(VK_ESCAPE); }, TRUE, "<null>", "Beta"},
      {"focus lost", [this] { SetFocus(parent); HbPumpMessages(); }, TRUE, "gamma", "gamma"},
      {"end now", [this] { SendMessageA(tree, TVM_ENDEDITLABELNOW, FALSE, 0); }, TRUE, "gamma", "gamma"},
      {"end now cancelled", [this] { SendMessageA(tree, TVM_ENDEDITLABELNOW, TRUE, 0); }, TRUE, "<null>", "Beta"},
  };
  // Each row runs a full edit on Beta. Accepted rows leave it renamed to "gamma", so the label is
  // set back first and the rows do not depend on their order.
  for (const auto& e : endings) {
    TVITEMA it{};
    it.mask = TVIF_HANDLE | TVIF_TEXT;
    it.hItem = beta;
    it.pszText = const_cast<LPSTR>("Beta");
    SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&it));
    accept = e.accept;
    ended.reset();
    HWND edit = begin(beta);
    ASSERT_TRUE(edit) << e.what;
    EXPECT_EQ(edit_during_begin, edit) << e.what;  // the edit exists while the parent is asked
    EXPECT_EQ(begun_with, "Beta");
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(caret(tree), beta);
    HbInputText("gamma");  // replaces the selected text
    HbPumpMessages();
    e.end();
    // The cancelled rows answer TRUE as well, yet the label stays "Beta": with a null text there
    // is nothing to accept.
    EXPECT_EQ(ended, std::optional<std::string>(e.ended)) << e.what;
    EXPECT_EQ(edit_during_end, edit) << e.what;
    EXPECT_EQ(label(tree, beta), e.label_after) << e.what;
    EXPECT_FALSE(IsWindow(edit)) << e.what;
    EXPECT_EQ(SendMessageA(tree, TVM_GETEDITCONTROL, 0, 0), 0) << e.what;
  }
}

TEST_F(TreeEdit, ARefusedBeginLeavesNoEdit) {
  // TRUE as the answer to the begin notification forbids the edit.
  refuse_begin = TRUE;
  EXPECT_FALSE(begin(alpha));
  EXPECT_TRUE(edit_during_begin);
  EXPECT_FALSE(IsWindow(edit_during_begin));
  EXPECT_EQ(SendMessageA(tree, TVM_GETEDITCONTROL, 0, 0), 0);
  // An edit that was refused never began for the parent, so no end is reported either. The edit
  // window did exist while the parent was asked.
  EXPECT_FALSE(ended.has_value());
}

TEST_F(TreeEdit, ASlowSecondClickOnTheCaretsLabelBeginsAnEdit) {
  // The wait between the clicks and the edit is a timer, so the test moves the clock itself.
  HbClockSetVirtual(TRUE);
  RECT rb = item_rect(tree, beta), ra = item_rect(tree, alpha);
  hbtest::click(tree, middle(rb));  // selects
  EXPECT_EQ(caret(tree), beta);
  hbtest::click(tree, middle(rb));  // the second click waits for a double click
  EXPECT_FALSE(SendMessageA(tree, TVM_GETEDITCONTROL, 0, 0));
  // One millisecond past the double click time, no second click can turn this into a double click
  // any more, and the edit may begin.
  HbClockAdvance(GetDoubleClickTime() + 1);
  HbPumpMessages();
  HWND edit = reinterpret_cast<HWND>(SendMessageA(tree, TVM_GETEDITCONTROL, 0, 0));
  ASSERT_TRUE(edit);
  EXPECT_EQ(begun_with, "Beta");
  // The open edit must be closed first, or the check for no edit after the double click would find
  // this one.
  hbtest::press(VK_ESCAPE);
  // A double click opens instead and edits nothing.
  hbtest::click(tree, middle(ra));
  hbtest::double_click(tree, middle(ra));
  HbClockAdvance(GetDoubleClickTime() + 1);
  HbPumpMessages();
  EXPECT_FALSE(SendMessageA(tree, TVM_GETEDITCONTROL, 0, 0));
  // Alpha has a child, "Inner", so the double click has something to open.
  EXPECT_TRUE(expanded(tree, alpha));
  HbClockSetVirtual(FALSE);
}

TEST_F(TreeEdit, AParentsEditorGetsEveryKeyInADialogLoop) {
  subclass_editor = true;
  // The first round renames the item and the second cancels its edit, so the label checked at the
  // end is still the one from the first.
  for (auto key : {VK_RETURN, VK_ESCAPE}) {
    recording().clear();
    ended.reset();
    HWND edit = begin(alpha);
    ASSERT_TRUE(edit);
    EXPECT_EQ(SendMessageA(edit, WM_GETDLGCODE, 0, 0), 133);
    HbInputText("renamed");
    hbtest::pump_dialog(parent);
    hbtest::press_in_dialog(parent, key);
    EXPECT_EQ(ended, std::optional<std::string>(key == VK_RETURN ? "renamed" : "<null>"));
    // A dialog loop normally turns Return and Esc into WM_COMMAND for the default and cancel
    // buttons. None may arrive, because the editor asks for the keys itself.
    EXPECT_EQ(recording().count(WM_COMMAND, parent), 0u);  // no default button or cancel
    EXPECT_FALSE(IsWindow(edit));
  }
  EXPECT_EQ(g_editor_endings, 2);
  EXPECT_EQ(label(tree, alpha), "renamed");
}

}  // namespace
