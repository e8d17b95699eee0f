// hb_cmn's column dialog as hb_log's grid runs it: the list handed over
// before it is filled, a check list of captions reordered and hidden, and
// the list in the chosen order on OK.
#include <hb_testing.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>
#include <commctrl.h>

#include "cmn_fakes.h"
#include "cmn_library.h"
#include "dialog_script.h"
#include "hb_input.h"
#include "hb_pictures.h"
#include "hb_recording.h"
#include "interfaces/hb_cmn_ids.h"

namespace {

// Runs the column dialog over four records and compares both the rows on screen and the caller's
// list afterwards. The fixture creates the dialog, hands it the holder and then fills the holder.
// Each test scripts the modal loop: a step looks at the list view, queues clicks and keys, and
// returns true to be called again, so the effect of one step is seen in the next.
struct check_row {
  std::string caption;
  bool checked;
  bool operator==(const check_row&) const = default;
};

// Reads caption and check mark back from the control itself, so the result follows the order on
// screen and not the holder's.
std::vector<check_row> rows_of(HWND list) {
  std::vector<check_row> rows;
  int count = ListView_GetItemCount(list);
  for (int i = 0; i < count; ++i) {
    char text[64] = {};
    ListView_GetItemText(list, i, 0, text, sizeof text);
    rows.push_back({text, ListView_GetCheckState(list, i) != 0});
  }
  return rows;
}

class ColumnDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(lib.create_column_dlg, nullptr);
    dialog = lib.create_column_dlg(0);
    ASSERT_NE(dialog, nullptr);
    // The grid hands the list over first and fills it afterwards.
    dialog->set_input(&holder);
    const char* captions[] = {"Time", "Application", "Remote address", "Port"};
    const int visible[] = {1, 1, 0, 1};
    for (int i = 0; i < 4; ++i) {
      records[i].caption = captions[i];
      records[i].visible = visible[i];
      records[i].column_id = 10 + i;
      // The holder is given the record's address, so the records must outlive its use; they are
      // fixture members for that reason.
      holder.append(&records[i]);
    }
    parent = hbtest::make_parent();
  }
  void TearDown() override {
    // googletest runs TearDown even when an assertion in SetUp failed, so the dialog may still be
    // null here.
    if (dialog) dialog->release();
  }

  cmntest::cmn_library lib;
  cmn_column_dialog* dialog = nullptr;
  cmntest::columns_holder holder;
  COLUMN_INFO records[4];
  HWND parent = nullptr;
};

TEST_F(ColumnDialog, ReordersAndHidesColumns) {
  std::vector<std::vector<check_row>> seen;
  hbtest::modal_script script([&](HWND d, int step) {
    HWND list = GetDlgItem(d, IDC_HB_CMN_COLUMNS);
    seen.push_back(rows_of(list));
    switch (step) {
      case 0:
        EXPECT_TRUE(hbtest::matches_reference(d, "column_dialog"));
        // Row 2 is "Remote address"; Up exchanges it with "Application" in row 1, as the second
        // snapshot shows.
        cmntest::click_row(list, 2);
        cmntest::press(d, IDC_HB_CMN_UP);
        return true;
      case 1:
        // Application off, Remote address on; Down at the last row does nothing.
        // Keys go where the focus is when they are queued: on the list.
        SetFocus(list);
        // After the move, row 2 is "Application" and row 1 is "Remote address". Space toggles the
        // check mark of the row just clicked.
        cmntest::click_row(list, 2);
        HbInputKeyPress(VK_SPACE);
        cmntest::click_row(list, 1);
        HbInputKeyPress(VK_SPACE);
        cmntest::click_row(list, 3);
        cmntest::press(d, IDC_HB_CMN_DOWN);
        return true;
      default:
        cmntest::press(d, IDOK);
        return false;
    }
  });
  EXPECT_TRUE(dialog->run(parent));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0],
            (std::vector<check_row>{
                {"Time", true}, {"Application", true}, {"Remote address", false}, {"Port", true}}));
  EXPECT_EQ(seen[1],
            (std::vector<check_row>{
                {"Time", true}, {"Remote address", false}, {"Application", true}, {"Port", true}}));
  EXPECT_EQ(seen[2],
            (std::vector<check_row>{
                {"Time", true}, {"Remote address", true}, {"Application", false}, {"Port", true}}));
  // OK changes the caller's own list: the same pointer comes back, still with four entries, in the
  // new order and with "Application" hidden.
  EXPECT_EQ(dialog->result(), &holder);
  EXPECT_EQ(holder.shown(),
            (std::vector<std::string>{"Time", "Remote address", "-Application", "Port"}));
  EXPECT_EQ(holder.get_count(), 4);
}

TEST_F(ColumnDialog, CancelLeavesTheList) {
  hbtest::modal_script script([&](HWND d, int step) {
    HWND list = GetDlgItem(d, IDC_HB_CMN_COLUMNS);
    if (step == 0) {
      SetFocus(list);
      // "Time" is unchecked and moved down before Cancel. Had the edits reached the holder, it
      // would begin "Application", "-Time".
      cmntest::click_row(list, 0);
      HbInputKeyPress(VK_SPACE);
      cmntest::press(d, IDC_HB_CMN_DOWN);
      return true;
    }
    cmntest::press(d, IDCANCEL);
    return false;
  });
  EXPECT_FALSE(dialog->run(parent));
  EXPECT_EQ(holder.shown(),
            (std::vector<std::string>{"Time", "Application", "-Remote address", "Port"}));
}

}  // namespace
