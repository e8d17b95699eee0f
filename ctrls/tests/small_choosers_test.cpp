// The protocol, IP protocol, direction and ICMP choosers as the host calls
// them: the block filled, the export found by name, the dialog driven as a
// person would, the block read back.
#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "ctrls_fixture.h"
#include "hb_input.h"
#include "hb_pictures.h"
#include "hb_recording.h"
#include "res/resource_ids.h"

namespace ctrlstest {
namespace {

// Two kinds of entry matter here. The plain ones, 1, 6 and 17, are listed by default and become
// rows 0, 1 and 2. The "#47" entry appears only when a caller sets flag 1, and then sits between
// tcp and udp, so udp moves from row 2 to row 3. The row numbers and name lists in the IP protocol
// tests depend on this order.
constexpr char kProtocolList[] =
    "); protocols of the test\n"
    "[Transport layer protocols]\n"
    "1,icmp,Internet Control Message Protocol\n"
    "6,tcp,Transmission Control Protocol\n"
    "#47,gre,General Routing Encapsulation\n"
    "17,udp,User Datagram Protocol\n";

// Read at the moment a message box is raised, so a test must set it before it runs the dialog.
// SetUp puts it back to IDOK, which keeps one test's answer from leaking into the next.
int g_box_answer = IDOK;

// Takes the place of the user at a message box: it ignores its arguments and returns at once, so
// no modal box is left waiting for a click.
int answer_box(void*, HWND, LPCSTR, LPCSTR, UINT) {
  return g_box_answer;
}

// Asks the button itself rather than the chooser, so the result is what a user would see on the
// screen.
bool checked(HWND dialog, int id) {
  return SendMessageA(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// IsWindowVisible also looks at the parent windows, so this is true only while the dialog itself
// is shown. Call it from inside a running script.
bool visible(HWND dialog, int id) {
  return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE;
}

// Goes through the input layer as a left mouse click instead of posting a command, so the button's
// own click handling takes part in the test.
void press(HWND dialog, int id) {
  HbInputClickWindow(GetDlgItem(dialog, id), VK_LBUTTON);
}

// Clicks the centre of a list view's cell.
void click_cell(HWND list, int row, int column) {
  // The rectangle is both input and output of LVM_GETSUBITEMRECT: on entry top carries the column
  // and left the kind of rectangle wanted, and on return all four fields hold the cell in client
  // coordinates.
  RECT cell{};
  cell.top = column;
  cell.left = LVIR_BOUNDS;
  SendMessageA(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
  // For column 0, LVIR_BOUNDS yields the whole row, whose centre would fall in some other column.
  // Cutting it to 40 pixels puts the click 20 pixels from the left edge, inside the first column.
  if (column == 0) cell.right = cell.left + 40;
  // The input functions work in screen coordinates while the cell is relative to the list, hence
  // the conversion before the click.
  const POINT at = hbtest::screen_point(list, POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
  HbInputClick(VK_LBUTTON, at.x, at.y);
}

// Reads one column from top to bottom, so index n of the result is row n. An empty list gives an
// empty vector, and a text longer than 127 characters is cut to fit the buffer.
std::vector<std::string> column_texts(HWND list, int column) {
  std::vector<std::string> texts;
  const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < count; ++row) {
    char text[128] = {};
    // The row travels in WPARAM; the structure carries only the column and the buffer to fill.
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    texts.emplace_back(text);
  }
  return texts;
}

// Gives each test the module with known list files and a scripted answer to message boxes. The
// ICMP tests build on it as well.
class SmallChoosers : public CtrlsModule {
 protected:
  void SetUp() override {
    // The service list is the one from the output folder, while the protocol list is the short one
    // above, so that expected rows can be written out by hand.
    install(hbtest::read_file(hbtest::out_dir() + "/service.lst"), kProtocolList);
    g_box_answer = IDOK;
    HbSetMessageBoxHandler(answer_box, nullptr);
  }
  void TearDown() override {
    // The handler is taken away before the base class cleans up, so it does not outlive the test
    // that set it.
    HbSetMessageBoxHandler(nullptr, nullptr);
    CtrlsModule::TearDown();
  }
};

// Each case is a starting value, some clicks and the value read back. A given 1 has no button of
// its own, so TCP is checked and OK returns 6. The value -3 selects the unknown button and comes
// back as -3. Flag 1 hides the IP and unknown buttons. The call returns 1 for OK and 2 for Cancel,
// and Cancel leaves 17 as 17.
TEST_F(SmallChoosers, ProtocolStartsFromTheValueAndReturnsTheChoice) {
  struct protocol_case {
    int16_t given;
    BYTE flags;
    std::vector<int> clicks;  // buttons clicked in turn; the dialog then cancels if still open
    int shown;                // the button checked at start
    bool all_offered;
    int result;
    int16_t returned;
  } const cases[] = {
      {1, 0, {IDOK}, IDC_PROTOCOL_TCP, true, 1, 6},
      {0, 0, {IDOK}, IDC_PROTOCOL_IP, true, 1, 0},
      {-3, 0, {IDOK}, IDC_PROTOCOL_UNKNOWN, true, 1, -3},
      {17, 0, {IDCANCEL}, IDC_PROTOCOL_UDP, true, 2, 17},
      {6, 1, {IDC_PROTOCOL_UDP, IDOK}, IDC_PROTOCOL_TCP, false, 1, 17},
      {6, 0, {IDC_PROTOCOL_IP, IDOK}, IDC_PROTOCOL_TCP, true, 1, 0},
  };
  // Looked up by name, as a host would do it, so a missing or renamed export shows up here too.
  auto choose = export_of<choose_protocol_fn>("ChooseProtocol");
  for (const protocol_case& c : cases) {
    SCOPED_TRACE(c.given);
    int shown = 0;
    bool all_offered = false;
    // The script runs while the modal call below is blocked. It returns true to be called again at
    // a later step and false when it has finished.
    hbtest::modal_script script([&](HWND d, int step) {
      // Reached only if the clicks of step 0 left the dialog open. Cancelling lets the modal call
      // return, and a case that expected 1 then fails on its result of 2 instead of hanging the
      // test run.
      if (step > 0) {
        press(d, IDCANCEL);
        return false;
      }
      // Stays 0 when no button is checked, which matches none of the expected ids.
      for (int id : {IDC_PROTOCOL_TCP, IDC_PROTOCOL_UDP, IDC_PROTOCOL_IP, IDC_PROTOCOL_UNKNOWN})
        if (checked(d, id)) shown = id;
      // Must be read before the clicks, because the last of them closes the dialog.
      all_offered = visible(d, IDC_PROTOCOL_IP) && visible(d, IDC_PROTOCOL_UNKNOWN);
      for (int id : c.clicks) press(d, id);
      return true;
    });
    CHOOSE_PROTOCOL block{};
    block.cbSize = sizeof block;
    block.nProtocol = c.given;
    block.fFlags = c.flags;
    EXPECT_EQ(choose(&block), c.result);
    EXPECT_EQ(block.nProtocol, c.returned);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(all_offered, c.all_offered);
  }
}

// OK has nothing to return when no button is checked, so the dialog has to stay open. The script
// clears the buttons, presses OK, and leaves by Cancel at the next step.
TEST_F(SmallChoosers, ProtocolOkWithoutAChoiceKeepsTheDialog) {
  int step_seen = 0;
  hbtest::modal_script script([&](HWND d, int step) {
    step_seen = step;
    if (step == 0) {
      // Unchecks by message because clicking a radio button can only move the choice, not remove
      // it.
      for (int id : {IDC_PROTOCOL_TCP, IDC_PROTOCOL_UDP, IDC_PROTOCOL_IP, IDC_PROTOCOL_UNKNOWN})
        SendMessageA(GetDlgItem(d, id), BM_SETCHECK, BST_UNCHECKED, 0);
      press(d, IDOK);
      return true;
    }
    press(d, IDCANCEL);
    return false;
  });
  CHOOSE_PROTOCOL block{};
  block.nProtocol = 17;
  EXPECT_EQ(export_of<choose_protocol_fn>("ChooseProtocol")(&block), 2);
  EXPECT_EQ(block.nProtocol, 17);
  // Step 1 is reached only if OK at step 0 did not close the dialog. Without this check, a dialog
  // that closed on OK with result 2 would pass.
  EXPECT_GE(step_seen, 1);
}

// Compares both dialogs with stored pictures. The comparison has to happen inside the script,
// while the window exists; the expectation is checked after the call returns.
TEST_F(SmallChoosers, ProtocolAndDirectionLook) {
  bool matches = false;
  hbtest::modal_script script([&](HWND d, int) {
    matches = hbtest::matches_reference(d, "protocol_udp");
    press(d, IDCANCEL);
    return false;
  });
  CHOOSE_PROTOCOL protocol{};
  protocol.cbSize = sizeof protocol;
  protocol.nProtocol = 17;
  EXPECT_EQ(export_of<choose_protocol_fn>("ChooseProtocol")(&protocol), 2);
  EXPECT_TRUE(matches);

  // Reset so that the first dialog's success cannot stand in for a second dialog that was not
  // shown.
  matches = false;
  hbtest::modal_script direction_script([&](HWND d, int) {
    matches = hbtest::matches_reference(d, "direction_outbound");
    press(d, IDCANCEL);
    return false;
  });
  CHOOSE_DIRECTION direction{};
  direction.cbSize = sizeof direction;
  direction.bOutbound = 1;
  EXPECT_EQ(export_of<choose_direction_fn>("ChooseDirection")(&direction), 2);
  EXPECT_TRUE(matches);
}

// Inbound wins when both flags are set: 5 and 1 show inbound and return 1 and 0. With neither set,
// outbound is shown. The flags come back as 0 or 1 even on Cancel, where 0 and 7 return as 0 and
// 1.
TEST_F(SmallChoosers, DirectionStartsFromInboundAndReturnsBothFlags) {
  struct direction_case {
    int inbound, outbound;
    std::vector<int> clicks;
    int shown;
    int result, inbound_after, outbound_after;
  } const cases[] = {
      {0, 0, {IDOK}, IDC_OUTBOUND, 1, 0, 1},
      {5, 1, {IDOK}, IDC_INBOUND, 1, 1, 0},
      {0, 7, {IDCANCEL}, IDC_OUTBOUND, 2, 0, 1},
      {1, 0, {IDC_OUTBOUND, IDOK}, IDC_INBOUND, 1, 0, 1},
  };
  auto choose = export_of<choose_direction_fn>("ChooseDirection");
  for (const direction_case& c : cases) {
    // Packs both flags into one number for the failure message: inbound 5 with outbound 1 reads
    // 51.
    SCOPED_TRACE(c.inbound * 10 + c.outbound);
    int shown = 0;
    std::string caption;
    // One step is enough, since the clicks of each case end with OK or Cancel.
    hbtest::modal_script script([&](HWND d, int) {
      // Inbound is tested first, and 0 means that neither button was checked.
      shown = checked(d, IDC_INBOUND) ? IDC_INBOUND : checked(d, IDC_OUTBOUND) ? IDC_OUTBOUND : 0;
      caption = hbtest::text_of(d);
      for (int id : c.clicks) press(d, id);
      return false;
    });
    CHOOSE_DIRECTION block{};
    block.cbSize = sizeof block;
    block.bInbound = c.inbound;
    block.bOutbound = c.outbound;
    EXPECT_EQ(choose(&block), c.result);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(caption, "Direction");
    EXPECT_EQ(block.bInbound, c.inbound_after);
    EXPECT_EQ(block.bOutbound, c.outbound_after);
  }
}

// The result follows list order, not click order: from {6}, clicking rows 2, 1 and 0 turns 17 on,
// 6 off and 1 on, giving {1, 17}. A number that is not listed, such as 99, is dropped on OK but
// kept on Cancel. The short block ends before the caption and flags count, so the default caption
// is used, gre is not listed and the initial 47 is lost.
TEST_F(SmallChoosers, IpProtocolsListTheFileAndReturnTheCheckedSet) {
  struct protocols_case {
    const char* name;
    DWORD size;  // 0: the whole block
    const char* caption;
    DWORD flags;
    std::vector<int32_t> initial;
    std::vector<int> click_rows;  // their check cells clicked
    int close;
    std::string shown_caption;
    std::vector<std::string> names;
    std::vector<int32_t> result;
  } const cases[] = {
      {"unlisted lost on OK", 0, nullptr, 0, {6, 99}, {}, IDOK, "IP Protocols", {"icmp", "tcp", "udp"}, {6}},
      {"kept on cancel", 0, nullptr, 0, {6, 99}, {0}, IDCANCEL, "IP Protocols", {"icmp", "tcp", "udp"}, {6, 99}},
      {"clicks", 0, nullptr, 0, {6}, {2, 1, 0}, IDOK, "IP Protocols", {"icmp", "tcp", "udp"}, {1, 17}},
      {"caption and flags", 0, "Rule protocols", 1, {47}, {}, IDOK, "Rule protocols",
       {"icmp", "tcp", "gre", "udp"}, {47}},
      {"short block", static_cast<DWORD>(HB_CTRLS_COVERS(CHOOSE_IP_PROTOCOLS, pDialog)), "Rule protocols", 1, {47},
       {}, IDOK, "IP Protocols", {"icmp", "tcp", "udp"}, {}},
  };
  auto choose = export_of<choose_ip_protocols_fn>("ChooseIPProtocols");
  auto close = export_of<choose_ip_protocols_fn>("ChooseIPProtocolsClose");
  for (const protocols_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string caption;
    std::vector<std::string> names, numbers;
    hbtest::modal_script script([&](HWND d, int step) {
      HWND list = GetDlgItem(d, IDC_IP_PROTOCOL_LIST);
      if (step == 0) {
        caption = hbtest::text_of(d);
        // Column 2 holds the names and column 3 the check cells that are clicked below.
        names = column_texts(list, 2);
        numbers = column_texts(list, 1);
        for (int row : c.click_rows) click_cell(list, row, 3);
        // The closing button waits for the next step, so that the row clicks have been handled
        // before the dialog collects its result.
        return true;
      }
      press(d, c.close);
      return false;
    });
    CHOOSE_IP_PROTOCOLS block{};
    // The size tells the chooser how much of the block it may read. The later fields are filled in
    // the short case too, to prove that they are ignored.
    block.cbSize = c.size ? c.size : sizeof block;
    // Points into the case's own vector, which outlives the call.
    block.pInitial = c.initial.data();
    block.nInitial = static_cast<int>(c.initial.size());
    block.pszCaption = c.caption;
    block.fFlags = c.flags;
    EXPECT_EQ(choose(&block), c.close == IDOK ? 1 : 2);
    EXPECT_EQ(caption, c.shown_caption);
    EXPECT_EQ(names, c.names);
    // pDialog is the dialog kept for Close. Stopping here avoids reading a result from a call that
    // made none.
    ASSERT_NE(block.pDialog, nullptr);
    // Copied before Close is called, because Close frees the kept dialog. With nResult 0 the two
    // pointers are equal and the vector is empty.
    EXPECT_EQ(std::vector<int32_t>(block.pResult, block.pResult + block.nResult), c.result);
    EXPECT_EQ(close(&block), 0);
  }
}

TEST_F(SmallChoosers, IpProtocolsLook) {
  bool matches = false;
  hbtest::modal_script script([&](HWND d, int) {
    matches = hbtest::matches_reference(d, "ip_protocols");
    press(d, IDCANCEL);
    return false;
  });
  const int32_t initial[] = {6, 17};
  CHOOSE_IP_PROTOCOLS block{};
  block.cbSize = sizeof block;
  block.pInitial = initial;
  block.nInitial = 2;
  EXPECT_EQ(export_of<choose_ip_protocols_fn>("ChooseIPProtocols")(&block), 2);
  EXPECT_TRUE(matches);
  // Cancel does not release the kept dialog, so Close is needed here as well.
  export_of<choose_ip_protocols_fn>("ChooseIPProtocolsClose")(&block);
}

// Close frees the kept dialog once: a second Close on the same block, and
// the Close of a block whose Open failed, free nothing.
TEST_F(SmallChoosers, CloseFreesTheKeptDialogOnce) {
  // A handle that names no window: the dialog cannot be made.
  HWND const no_window = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7ffff0));
  // The address field picks the pair of exports: true for ChooseAddress, false for
  // ChooseIPProtocols. The shown field is false where the parent handle is bad, because then no
  // dialog appears and the script is not called.
  struct close_case {
    const char* name;
    bool address;
    HWND parent;
    bool shown;
  } const cases[] = {
      {"address chooser", true, nullptr, true},
      {"address chooser, Open failed", true, no_window, false},
      {"IP protocols", false, nullptr, true},
      {"IP protocols, Open failed", false, no_window, false},
  };
  for (const close_case& c : cases) {
    SCOPED_TRACE(c.name);
    bool shown = false;
    hbtest::modal_script script([&](HWND d, int) {
      shown = true;
      press(d, IDCANCEL);
      return false;
    });
    if (c.address) {
      CHOOSE_ADDRESS block{};
      block.cbSize = sizeof block;
      block.hwndParent = c.parent;
      // The same 2 is expected for a cancelled dialog and for one that could not be made; only the
      // shown flag tells them apart.
      EXPECT_EQ(export_of<choose_address_fn>("ChooseAddress")(&block), 2);
      auto close = export_of<choose_address_fn>("ChooseAddressClose");
      // The first Close sets pDialog to null, and the second finds that null and again returns 0.
      // When Open failed, the first call is already in that position.
      EXPECT_EQ(close(&block), 0);
      EXPECT_EQ(block.pDialog, nullptr);
      EXPECT_EQ(close(&block), 0);
    } else {
      CHOOSE_IP_PROTOCOLS block{};
      block.cbSize = sizeof block;
      block.hwndParent = c.parent;
      export_of<choose_ip_protocols_fn>("ChooseIPProtocols")(&block);
      auto close = export_of<choose_ip_protocols_fn>("ChooseIPProtocolsClose");
      EXPECT_EQ(close(&block), 0);
      EXPECT_EQ(block.pDialog, nullptr);
      EXPECT_EQ(close(&block), 0);
    }
    EXPECT_EQ(shown, c.shown);
  }
}

// What one run of the chooser showed: the first column as it stood before any action, whether the
// Default button was visible, and the texts of the message boxes raised.
struct icmp_run {
  std::vector<std::string> names;
  bool default_shown = false;
  std::vector<std::string> boxes;
};

// Adds one scripted run and a prepared block, so that each ICMP test states only its action and
// the bytes it expects.
class IcmpChooser : public SmallChoosers {
 protected:
  // Runs the chooser over block with act at its first idle moment and
  // close pressed at the next.
  icmp_run run(CHOOSE_ICMP_TYPES& block, const std::function<void(HWND dialog, HWND list)>& act, int close_with,
               int* result) {
    icmp_run seen;
    hbtest::modal_script script([&](HWND d, int step) {
      HWND list = GetDlgItem(d, IDC_ICMP_LIST);
      // The list and the Default button are recorded before act runs, so they describe the
      // starting state even if act changes the rows.
      if (step == 0) {
        seen.names = column_texts(list, 0);
        seen.default_shown = visible(d, IDC_ICMP_DEFAULT);
        act(d, list);
        return true;
      }
      press(d, close_with);
      return false;
    });
    *result = export_of<choose_icmp_types_fn>("ChooseICMPTypes")(&block);
    // Collected once the dialog has closed, so boxes raised by the action and by the closing
    // button are both included.
    seen.boxes = boxes();
    return seen;
  }
  // Types are array indexes here, not row numbers. The defaults are 3 for type 0, 1 for type 8 and
  // 0 for the rest, which lets a reset to defaults be told from the starting bytes.
  static CHOOSE_ICMP_TYPES block_with(std::initializer_list<std::pair<int, BYTE>> types) {
    CHOOSE_ICMP_TYPES block{};
    block.cbSize = sizeof block;
    for (const auto& [type, bits] : types) block.abTypes[type] = bits;
    block.abDefaults[0] = 3;
    block.abDefaults[8] = 1;
    return block;
  }
};

// Rows of the ICMP tokenizer: 0 Echo Reply, 1 Destination Unreachable, ...,
// 4 Echo Request (type 8).
TEST_F(IcmpChooser, OkWritesTheShownRowsAndLeavesTheOthers) {
  // On OK a listed type keeps only its two low bits, so type 8 goes from 7 to 3, while type 6,
  // which has no row, keeps 0x55. Column 2 toggles bit 1 and column 3 bit 2: the clicks take type
  // 0 from 1 to 0 and type 3 from 0 to 2. Cancel writes nothing, so 7 stays 7. Accepting the
  // defaults replaces unlisted types too, so type 6 becomes 0.
  struct icmp_case {
    const char* name;
    std::function<void(HWND, HWND)> act;
    int close;
    BYTE answer;
    std::vector<std::pair<int, BYTE>> expected;  // type, byte after
    std::vector<std::string> boxes;
  } const cases[] = {
      {"unchanged", [](HWND, HWND) {}, IDOK, IDYES, {{8, 3}, {6, 0x55}, {0, 1}, {3, 0}}, {}},
      {"cancel", [](HWND, HWND list) { click_cell(list, 0, 2); }, IDCANCEL, IDYES,
       {{8, 7}, {6, 0x55}, {0, 1}}, {}},
      {"click in and out", [](HWND, HWND list) { click_cell(list, 0, 2); click_cell(list, 1, 3); }, IDOK, IDYES,
       {{0, 0}, {3, 2}, {8, 3}}, {}},
      {"space clears a row with a check", [](HWND, HWND list) {
         // A click in the name column picks the row without toggling a check, so the space key
         // then acts on that row. Row 4 is type 8, which goes from 3 to 0.
         click_cell(list, 4, 0);
         HbInputKeyPress(VK_SPACE);
       }, IDOK, IDYES, {{8, 0}, {0, 1}}, {}},
      {"space checks a row without", [](HWND, HWND list) {
         // Row 1 is type 3, which starts with no check, so space sets both bits and the byte
         // becomes 3.
         click_cell(list, 1, 0);
         HbInputKeyPress(VK_SPACE);
       }, IDOK, IDYES, {{3, 3}, {8, 3}}, {}},
      {"default yes", [](HWND d, HWND) { press(d, IDC_ICMP_DEFAULT); }, IDOK, IDYES, {{0, 3}, {8, 1}, {3, 0}, {6, 0}},
       {"Do you want to reset ICMP settings to defaults?"}},
      {"default no", [](HWND d, HWND) { press(d, IDC_ICMP_DEFAULT); }, IDOK, IDNO, {{0, 1}, {8, 3}},
       {"Do you want to reset ICMP settings to defaults?"}},
  };
  for (const icmp_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the run, because the question about defaults is answered while the dialog is
    // open.
    g_box_answer = c.answer;
    // Built anew for each case, since OK writes into the block.
    CHOOSE_ICMP_TYPES block = block_with({{8, 7}, {6, 0x55}, {0, 1}});
    int result = 0;
    const icmp_run seen = run(block, c.act, c.close, &result);
    EXPECT_EQ(result, c.close == IDOK ? 1 : 2);
    for (const auto& [type, bits] : c.expected) EXPECT_EQ(block.abTypes[type], bits) << "type " << type;
    EXPECT_EQ(seen.boxes, c.boxes);
    EXPECT_TRUE(seen.default_shown);
    // Stops the test here if the count is wrong, because the next line indexes row 4.
    ASSERT_EQ(seen.names.size(), 12u);
    EXPECT_EQ(seen.names[4], "Echo Request");
  }
}

// With flag 1 the Default button is hidden. The action is empty because the button's state is
// recorded before it runs.
TEST_F(IcmpChooser, TheFlagHidesDefault) {
  CHOOSE_ICMP_TYPES block = block_with({});
  block.fFlags = 1;
  int result = 0;
  EXPECT_FALSE(run(block, [](HWND, HWND) {}, IDCANCEL, &result).default_shown);
  EXPECT_EQ(result, 2);
}

TEST_F(IcmpChooser, Looks) {
  // Types 0, 3 and 8 show both checks, the first only and the second only, and the other rows show
  // none, so the picture covers each combination.
  CHOOSE_ICMP_TYPES block = block_with({{0, 3}, {3, 1}, {8, 2}});
  int result = 0;
  bool matches = false;
  // The picture is taken in the action, which runs while the dialog is open and before Cancel is
  // pressed.
  run(block, [&](HWND d, HWND) { matches = hbtest::matches_reference(d, "icmp_types"); }, IDCANCEL, &result);
  EXPECT_TRUE(matches);
}

}  // namespace
}  // namespace ctrlstest
