// hb_cmn's address dialog as hb_log's address filter runs it: the caller's
// list shown one address a line, lines edited, OK refused and accepted,
// Cancel, and the list loaded back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmn_fakes.h"
#include "cmn_library.h"
#include "dialog_script.h"
#include "hb_input.h"
#include "hb_pictures.h"
#include "hb_recording.h"
#include "interfaces/hb_cmn_ids.h"

namespace {

using cmntest::address;
using cmntest::address_list;

// Drives the real dialog through scripted modal runs and checks the caller's list afterwards. Each
// test makes a dialog, gives it an address_list, and installs a modal_script whose callback acts
// on the open window while run blocks. The callback returns true to be called again with the next
// step and false when it is done. The script must therefore exist before run is called.
constexpr std::array<uint8_t, 4> kHost{255, 255, 255, 255};

// Shows the list, keeps what the dialog showed and presses OK or Cancel.
struct shown_run {
  std::string caption, lines;
  bool confirmed = false;
};

shown_run run_unchanged(cmn_address_dialog* dialog, HWND parent, int button,
                        const char* picture = nullptr) {
  shown_run out;
  // The texts are read before the button is pressed, while the controls still exist.
  hbtest::modal_script script([&](HWND d, int) {
    out.caption = cmntest::caption(d);
    out.lines = cmntest::control_text(d, IDC_HB_CMN_ADDRESSES);
    if (picture) {
      EXPECT_TRUE(hbtest::matches_reference(d, picture));
    }
    cmntest::press(d, button);
    return false;
  });
  out.confirmed = dialog->run(parent);
  return out;
}

TEST(AddressDialog, ListsRoundTripThroughTheDialog) {
  cmntest::cmn_library lib;
  ASSERT_NE(lib.create_address_dlg, nullptr);
  HWND parent = hbtest::make_parent();
  const address single{{192, 168, 0, 1}, kHost, false, ""};
  const address net{{10, 0, 0, 0}, {255, 0, 0, 0}, false, ""};
  const address named{{192, 168, 1, 5}, kHost, false, "www-host"};
  const address shown_mask{{172, 16, 0, 1}, kHost, true, ""};
  const struct {
    std::vector<address> items;
    const char* lines;
    std::vector<address> loaded;  // a mask that was shown is a mask given
    const char* picture;
  } cases[] = {
      {{}, "", {}, nullptr},
      {{single}, "192.168.0.1\r\n", {single}, nullptr},
      {{single, net, named, shown_mask},
       "192.168.0.1\r\n10.0.0.0/255.0.0.0\r\nwww-host "
       "192.168.1.5\r\n172.16.0.1/255.255.255.255\r\n",
       {single, {{10, 0, 0, 0}, {255, 0, 0, 0}, true, ""}, named, shown_mask},
       "address_dialog"},
  };
  for (const auto& c : cases) {
    address_list list;
    list.items = c.items;
    cmn_address_dialog* dialog = lib.create_address_dlg();
    ASSERT_NE(dialog, nullptr);
    dialog->set_input(&list);
    dialog->set_title("Choose address");
    shown_run run = run_unchanged(dialog, parent, IDOK, c.picture);
    EXPECT_TRUE(run.confirmed);
    EXPECT_EQ(run.caption, "Choose address");
    EXPECT_EQ(run.lines, c.lines);
    // The dialog hands back the caller's own list, not a copy.
    EXPECT_EQ(dialog->result(), &list);
    EXPECT_EQ(list.items, c.loaded) << c.lines;
    // 0 shows that the test held the last reference.
    EXPECT_EQ(dialog->release(), 0);
  }
}

TEST(AddressDialog, AnInvalidLineKeepsTheDialogOpenUntilItIsMended) {
  cmntest::cmn_library lib;
  ASSERT_NE(lib.create_address_dlg, nullptr);
  HWND parent = hbtest::make_parent();
  // Covers too few and too many octets, an octet above 255, incomplete or overlong masks, names
  // without an address, misplaced or doubled names, and an octet of four digits.
  const char* invalid[] = {
      "1.2.3", "1.2.3.4.5",    "256.1.1.1", "1.2.3.4/255.255.0", "a b 1.2.3.4",
      "host",  "1.2.3.4 host", "1.2.3.4/",  "0001.1.1.1",        "1.2.3.4/1.2.3.4.5"};
  address_list list;
  list.items = {{{10, 9, 8, 7}, kHost, false, ""}};
  cmn_address_dialog* dialog = lib.create_address_dlg();
  dialog->set_input(&list);
  std::vector<std::string> refused;
  hbtest::modal_script script([&](HWND d, int step) {
    const int count = static_cast<int>(std::size(invalid));
    // Each step first checks the refusal of the line typed in the step before, so the step after
    // the last invalid line still has one to collect.
    if (step > 0) {
      // Still open: the offending second line is selected.
      DWORD start = 0, end = 0;
      SendMessageA(GetDlgItem(d, IDC_HB_CMN_ADDRESSES), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
      std::string text = cmntest::control_text(d, IDC_HB_CMN_ADDRESSES);
      // The valid first line takes 8 characters and its line break 2, so for "1.2.3" the selection
      // should run from 10 to 15.
      refused.push_back(text.substr(start, end - start));
    }
    if (step < count) {
      SetDlgItemTextA(d, IDC_HB_CMN_ADDRESSES,
                      (std::string("10.1.2.3\r\n") + invalid[step] + "\r\n").c_str());
      cmntest::press(d, IDOK);
      return true;
    }
    // The accepted text also checks that outer blanks are trimmed, blank lines are skipped and the
    // last line needs no line break.
    SetDlgItemTextA(d, IDC_HB_CMN_ADDRESSES,
                    "  10.1.2.3  \r\nhost 1.2.3.4/255.255.0.0\r\n\r\n \r\n172.16.0.1");
    cmntest::press(d, IDOK);
    return false;
  });
  EXPECT_TRUE(dialog->run(parent));
  // Equal only if every invalid line was refused and exactly that line was selected, in order.
  EXPECT_EQ(refused, std::vector<std::string>(std::begin(invalid), std::end(invalid)));
  EXPECT_EQ(list.items, (std::vector<address>{{{10, 1, 2, 3}, kHost, false, ""},
                                              {{1, 2, 3, 4}, {255, 255, 0, 0}, true, "host"},
                                              {{172, 16, 0, 1}, kHost, false, ""}}));
  dialog->release();
}

TEST(AddressDialog, CancelLeavesTheListAsItWas) {
  cmntest::cmn_library lib;
  ASSERT_NE(lib.create_address_dlg, nullptr);
  HWND parent = hbtest::make_parent();
  address_list list;
  list.items = {{{10, 0, 0, 0}, {255, 0, 0, 0}, false, "lan"}};
  // A copy, since the dialog works on the list itself.
  const auto before = list.items;
  cmn_address_dialog* dialog = lib.create_address_dlg();
  dialog->set_input(&list);
  // Cleared after set_input, so that the log compared below holds just the run and the release.
  cmntest::clear_log();
  hbtest::modal_script script([&](HWND d, int) {
    SetDlgItemTextA(d, IDC_HB_CMN_ADDRESSES, "1.1.1.1");
    cmntest::press(d, IDCANCEL);
    return false;
  });
  EXPECT_FALSE(dialog->run(parent));
  EXPECT_EQ(list.items, before);
  dialog->release();
  EXPECT_EQ(cmntest::log_lines(),
            (std::vector<std::string>{"address_dlg run -> 0", "address_dlg release"}));
}

}  // namespace
