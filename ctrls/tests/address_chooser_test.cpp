// The address chooser as the host calls it: entries typed in each mode,
// checked, placed, modified and removed; names resolved against the machine
// root's hosts file; the mode kept in the registry; a held look-up cancelled.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "address/address_entry.h"
#include "ctrls_fixture.h"
#include "hb_input.h"
#include "hb_pictures.h"
#include "hb_recording.h"
#include "ipaddr/ipaddr_record.h"
#include "res/resource_ids.h"

namespace ctrlstest {
namespace {

// Drives the address chooser through its exported functions and checks what it shows, returns and
// stores. The call is modal, so each test first sets up a script that is called back with the open
// dialog, does one step at a time and returns false when it has finished. Steps are mostly written
// as acts, plain data that perform turns into clicks, keys and messages. The fixture supplies a
// hosts file with known names, answers message boxes and owns the initial entries; a test closes
// its block after reading the results.
constexpr char kHosts[] =
    "# the test's names\n"
    "10.0.0.7 twin.example\n"
    "10.0.0.8 twin.example\n"
    "192.168.5.5 one.example\n"
    "::1 six.example\n";
constexpr char kResolverTitle[] = "Resolve IP address";

// Answers each message box with OK so that none waits for a person. The tests compare the texts
// shown through boxes().
int answer_ok(void*, HWND, LPCSTR, LPCSTR, UINT) {
  return IDOK;
}

// One thing a person does in the chooser.
struct act {
  enum kind { mode, ip, mask, name, click, select, focus, key } what;
  int id = 0;                  // mode, click, focus: the control; select: the row; key: the key
  ipaddr_record address{};     // ip, mask
  // For ip and mask this holds the four fields joined by bars, because the address record writes
  // an empty field and a wildcard alike.
  std::string text;            // name
};

act make_act(act::kind kind, int id, const char* text = "") {
  act a{kind, 0, {}, {}};
  a.id = id;
  a.text = text;
  return a;
}
act mode_of(int button) { return make_act(act::mode, button); }
act click(int button) { return make_act(act::click, button); }
act select_row(int row) { return make_act(act::select, row); }
act focus(int id) { return make_act(act::focus, id); }
act key(int vkey) { return make_act(act::key, vkey); }
act name(const char* text) { return make_act(act::name, 0, text); }
// "*" for a wildcard, "" for an empty field.
act address_of(act::kind kind, std::vector<std::string> fields) {
  act a = make_act(kind, 0);
  for (int i = 0; i < 4; ++i) {
    // The vector has to hold four strings, as it is indexed without a check.
    const std::string& f = fields[static_cast<size_t>(i)];
    // 195.168.1.* becomes marks 255, 255, 255, 0 and octets 195, 168, 1, 0. An empty field gives
    // the same zeros as the wildcard.
    a.address.marks[i] = f == "*" || f.empty() ? 0 : 255;
    a.address.octets[i] = static_cast<BYTE>(f == "*" || f.empty() ? 0 : std::stoi(f));
  }
  a.text = fields[0] + "|" + fields[1] + "|" + fields[2] + "|" + fields[3];
  return a;
}
act ip(std::vector<std::string> fields) { return address_of(act::ip, std::move(fields)); }
act mask(std::vector<std::string> fields) { return address_of(act::mask, std::move(fields)); }

// Buttons and keys go through simulated input, while fields and the list are set by messages. A
// key goes to the window with the focus, so a focus act has to come before it.
void perform(HWND d, const act& a) {
  switch (a.what) {
    case act::mode:
    case act::click: HbInputClickWindow(GetDlgItem(d, a.id), VK_LBUTTON); break;
    case act::ip:
    case act::mask: {
      HWND control = GetDlgItem(d, a.what == act::ip ? IDC_ADDRESS_IP : IDC_ADDRESS_MASK);
      SendMessageA(control, IPADDR_SETADDRESS, 0, reinterpret_cast<LPARAM>(&a.address));
      // An empty field is one the person left empty.
      size_t at = 0;
      // The record has filled all four fields, and those left empty are now blanked through the
      // child windows with ids 1 to 4. For "255||0|0" the second part is empty, so child 2 is
      // cleared. The last part has no bar after it: find returns npos and substr takes the rest.
      for (int i = 0; i < 4; ++i) {
        const size_t bar = a.text.find('|', at);
        if (a.text.substr(at, bar - at).empty()) SetWindowTextA(GetDlgItem(control, i + 1), "");
        at = bar + 1;
      }
      break;
    }
    case act::name: SetDlgItemTextA(d, IDC_ADDRESS_DOMAIN, a.text.c_str()); break;
    case act::select:
      // LB_SETCURSEL does not notify the parent, so LBN_SELCHANGE is sent by hand to make the
      // chooser react as it would to a click.
      SendDlgItemMessageA(d, IDC_ADDRESS_LIST, LB_SETCURSEL, static_cast<WPARAM>(a.id), 0);
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_ADDRESS_LIST, LBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(GetDlgItem(d, IDC_ADDRESS_LIST)));
      break;
    case act::focus: SetFocus(GetDlgItem(d, a.id)); break;
    case act::key: HbInputKeyPress(static_cast<UINT>(a.id)); break;
  }
}

std::vector<std::string> list_texts(HWND d) {
  std::vector<std::string> texts;
  HWND list = GetDlgItem(d, IDC_ADDRESS_LIST);
  const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int row = 0; row < count; ++row) {
    // LB_GETTEXT takes no buffer size, so the rows used in these tests have to fit 127 characters.
    char text[128] = {};
    SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
    texts.emplace_back(text);
  }
  return texts;
}

// The resolver is a dialog of its own that reaches the same script as the chooser, and its title
// is what tells the two apart.
bool is_resolver(HWND d) {
  return hbtest::text_of(d) == kResolverTitle;
}

// What the chooser showed when the acts were done.
struct chooser_seen {
  std::vector<std::string> rows;
  // Neither a row nor the -1 that LB_GETCURSEL returns for no selection, so a value that was never
  // read cannot match an expected one.
  int selected = -2;
  int mode_button = 0;
  // Has to be false when run starts, because run inverts it at the end.
  bool closed_by_acts = false;
};

class AddressChooser : public CtrlsModule {
 protected:
  void SetUp() override {
    install_shipped();
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, sizeof windows);
    const std::string etc = std::string(windows) + "/system32/drivers/etc";
    std::filesystem::create_directories(etc);
    hbtest::write_file(etc + "/hosts", kHosts);
    HbSetMessageBoxHandler(answer_ok, nullptr);
  }
  void TearDown() override {
    for (ADDRESS_INFO* entry : initial_) free_entry(entry);
    HbSetMessageBoxHandler(nullptr, nullptr);
    CtrlsModule::TearDown();
  }
  // Runs the chooser over the initial entries with the acts, one per idle
  // moment of the chooser (the resolver is left to finish), then cancels
  // unless an act closed it. The block is left for the test to close.
  int run(const std::vector<act>& acts, chooser_seen* seen, CHOOSE_ADDRESS* block) {
    size_t next = 0;
    hbtest::modal_script script([&](HWND d, int) {
      // No act is used up while the resolver is shown; the next one waits until the chooser is
      // idle again.
      if (is_resolver(d)) return true;
      if (next < acts.size()) {
        perform(d, acts[next++]);
        return true;
      }
      // The acts are used up and the dialog is still open, so its state is read now, before Cancel
      // destroys the controls.
      seen->rows = list_texts(d);
      seen->selected = static_cast<int>(SendDlgItemMessageA(d, IDC_ADDRESS_LIST, LB_GETCURSEL, 0, 0));
      // mode_button stays 0 when none of the three buttons is checked.
      for (int id : {IDC_MODE_DOMAIN, IDC_MODE_IP_NUMBER, IDC_MODE_NETWORK})
        if (SendDlgItemMessageA(d, id, BM_GETCHECK, 0, 0) == BST_CHECKED) seen->mode_button = id;
      // Set here to say that the script came to its own Cancel. If an act closed the chooser, this
      // point is not reached and the flag stays false; the inversion after the call then turns it
      // into true.
      seen->closed_by_acts = true;
      HbInputClickWindow(GetDlgItem(d, IDCANCEL), VK_LBUTTON);
      return false;
    });
    block->cbSize = sizeof *block;
    // The block borrows the vector's storage, so initial_ must not change while the chooser is
    // using it.
    block->ppInitial = initial_.data();
    block->nInitial = static_cast<int>(initial_.size());
    // Returns when the dialog has closed; by then the script has filled in seen, unless an act
    // closed the chooser first.
    const int result = export_of<choose_address_fn>("ChooseAddress")(block);
    seen->closed_by_acts = !seen->closed_by_acts;
    return result;
  }
  void add_initial(ADDRESS_INFO* entry) { initial_.push_back(entry); }
  // Gives -1 when the key is absent and 65535 when the key is there without a Mode value, so
  // neither can be taken for a mode from 0 to 2.
  static int stored_mode() {
    HKEY key = nullptr;
    DWORD value = 0xFFFF, size = sizeof value;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quellor\\Harbelt Firewall\\AddressDlg", 0, KEY_READ, &key))
      return -1;
    RegQueryValueExA(key, "Mode", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return static_cast<int>(value);
  }
  static void store_mode(DWORD mode) {
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quellor\\Harbelt Firewall\\AddressDlg", 0, nullptr, 0,
                    KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegSetValueExA(key, "Mode", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&mode), sizeof mode);
    RegCloseKey(key);
  }

  // Owned by the fixture. TearDown frees the entries, and the table test frees and clears them
  // between its cases so that none is freed twice.
  std::vector<ADDRESS_INFO*> initial_;
};

const std::string kBadMask =
    "You entered an invalid subnet mask. The subnet mask must be contiguous. Please enter a valid mask.";

// Adding an address already listed makes no second row but selects the existing one: 195.168.1.*
// stays at row 1 after three attempts. Modifying by a name with two addresses replaces the
// selected row with the first and appends the second, so two rows become three and row 2 is
// selected. If the second address is already listed, it is selected where it stands. Removing
// selects the row that moves up, or the new last row.
TEST_F(AddressChooser, EntriesAreCheckedPlacedAndRemoved) {
  // The rows, selected and mode_button are the state after the last act, before the script
  // cancels; boxes lists the message texts in order. A selected of -1 means that no row is
  // selected.
  struct entry_case {
    const char* name;
    std::vector<std::string> initial;  // IP numbers, "*" allowed; "@name a.b.c.d" a resolved one
    std::vector<act> acts;
    std::vector<std::string> rows;
    int selected;
    std::vector<std::string> boxes;
    int mode_button;
  } const cases[] = {
      {"network", {}, {mode_of(IDC_MODE_NETWORK), ip({"192", "168", "1", "0"}), mask({"255", "255", "255", "0"}),
        click(IDC_ADDRESS_ADD)}, {"192.168.1.0 (255.255.255.0)"}, 0, {}, IDC_MODE_NETWORK},
      {"host bits set", {}, {mode_of(IDC_MODE_NETWORK), ip({"192", "168", "1", "5"}),
        mask({"255", "255", "255", "0"}), click(IDC_ADDRESS_ADD)}, {}, -1, {kBadMask}, IDC_MODE_NETWORK},
      {"mask not contiguous", {}, {mode_of(IDC_MODE_NETWORK), ip({"10", "0", "0", "0"}),
        mask({"255", "0", "255", "0"}), click(IDC_ADDRESS_ADD)}, {}, -1, {kBadMask}, IDC_MODE_NETWORK},
      {"mask zero", {}, {mode_of(IDC_MODE_NETWORK), ip({"0", "0", "0", "0"}), mask({"0", "0", "0", "0"}),
        click(IDC_ADDRESS_ADD)}, {}, -1, {kBadMask}, IDC_MODE_NETWORK},
      {"mask all ones", {}, {mode_of(IDC_MODE_NETWORK), ip({"10", "0", "0", "1"}),
        mask({"255", "255", "255", "255"}), click(IDC_ADDRESS_ADD)}, {}, -1, {kBadMask}, IDC_MODE_NETWORK},
      {"incomplete mask", {}, {mode_of(IDC_MODE_NETWORK), ip({"10", "0", "0", "0"}), mask({"255", "", "0", "0"}),
        click(IDC_ADDRESS_ADD)}, {}, -1, {"Incomplete IP address"}, IDC_MODE_NETWORK},
      {"wildcards twice", {"1.2.3.4"}, {mode_of(IDC_MODE_IP_NUMBER), ip({"195", "168", "1", "*"}),
        click(IDC_ADDRESS_ADD), ip({"195", "168", "1", "*"}), click(IDC_ADDRESS_ADD), select_row(0),
        ip({"195", "168", "1", "*"}), click(IDC_ADDRESS_ADD)}, {"1.2.3.4", "195.168.1.*"}, 1, {}, IDC_MODE_IP_NUMBER},
      {"modify", {"1.2.3.4", "5.6.7.8"}, {select_row(0), ip({"9", "*", "9", "9"}), click(IDC_ADDRESS_MODIFY)},
       {"9.*.9.9", "5.6.7.8"}, 0, {}, IDC_MODE_IP_NUMBER},
      {"remove the last row", {"1.1.1.1", "2.2.2.2", "3.3.3.3"}, {select_row(2), click(IDC_ADDRESS_REMOVE)},
       {"1.1.1.1", "2.2.2.2"}, 1, {}, IDC_MODE_IP_NUMBER},
      {"remove a middle row", {"1.1.1.1", "2.2.2.2", "3.3.3.3"}, {select_row(1), click(IDC_ADDRESS_REMOVE)},
       {"1.1.1.1", "3.3.3.3"}, 1, {}, IDC_MODE_IP_NUMBER},
      {"remove the only row", {"@one.example 192.168.5.5"}, {click(IDC_ADDRESS_REMOVE)}, {}, -1, {},
       IDC_MODE_IP_NUMBER},
      {"name with two addresses", {}, {mode_of(IDC_MODE_DOMAIN), name("twin.example"), click(IDC_ADDRESS_ADD)},
       {"twin.example (10.0.0.7)", "twin.example (10.0.0.8)"}, 1, {}, IDC_MODE_DOMAIN},
      {"modify by a name with two addresses", {"1.2.3.4", "5.6.7.8"}, {select_row(0), mode_of(IDC_MODE_DOMAIN),
        name("twin.example"), click(IDC_ADDRESS_MODIFY)},
       {"twin.example (10.0.0.7)", "5.6.7.8", "twin.example (10.0.0.8)"}, 2, {}, IDC_MODE_DOMAIN},
      {"modify skips a duplicate", {"1.2.3.4", "@twin.example 10.0.0.8"}, {select_row(0), mode_of(IDC_MODE_DOMAIN),
        name("twin.example"), click(IDC_ADDRESS_MODIFY)},
       {"twin.example (10.0.0.7)", "twin.example (10.0.0.8)"}, 1, {}, IDC_MODE_DOMAIN},
      {"name without an IPv4 address", {}, {mode_of(IDC_MODE_DOMAIN), name("six.example"), click(IDC_ADDRESS_ADD)},
       {}, -1, {"Valid name but no data record of requested type."}, IDC_MODE_DOMAIN},
      {"no name", {}, {mode_of(IDC_MODE_DOMAIN), click(IDC_ADDRESS_ADD)}, {}, -1, {"No domain name was specified."},
       IDC_MODE_DOMAIN},
      {"a resolved entry shows its name", {"1.2.3.4", "@one.example 192.168.5.5"}, {select_row(1)},
       {"1.2.3.4", "one.example (192.168.5.5)"}, 1, {}, IDC_MODE_DOMAIN},
  };
  for (const entry_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with its own entries; those of the case before are freed first, after their
    // block was closed.
    for (ADDRESS_INFO* entry : initial_) free_entry(entry);
    initial_.clear();
    for (const std::string& text : c.initial) {
      int a = 0, b = 0, d = 0, e = 0;
      if (text[0] == '@') {
        const size_t space = text.find(' ');
        std::sscanf(text.c_str() + space + 1, "%d.%d.%d.%d", &a, &b, &d, &e);
        add_initial(make_resolved(text.substr(1, space - 1), octets{BYTE(a), BYTE(b), BYTE(d), BYTE(e)}));
      } else {
        std::sscanf(text.c_str(), "%d.%d.%d.%d", &a, &b, &d, &e);
        // The second group marks which octets are numbers. All four are 255 here; a 0 would make a
        // wildcard, as in the 1.2.3.* of the OK test.
        add_initial(make_ip_number(octets{BYTE(a), BYTE(b), BYTE(d), BYTE(e)}, octets{255, 255, 255, 255}));
      }
    }
    chooser_seen seen;
    CHOOSE_ADDRESS block{};
    // The chooser returns 2 when cancelled and 1 when closed with OK.
    EXPECT_EQ(run(c.acts, &seen, &block), 2);
    EXPECT_EQ(seen.rows, c.rows);
    EXPECT_EQ(seen.selected, c.selected);
    EXPECT_EQ(seen.mode_button, c.mode_button);
    EXPECT_EQ(boxes(), c.boxes);
    // A cancelled chooser hands nothing back and is still closed by the caller.
    EXPECT_EQ(block.ppResult, nullptr);
    EXPECT_NE(block.pDialog, nullptr);
    export_of<choose_address_fn>("ChooseAddressClose")(&block);
  }
}

TEST_F(AddressChooser, TheMaskFieldProposesTheClassMask) {
  struct proposal_case {
    std::vector<std::string> address;
    std::vector<std::string> mask_before;
    std::vector<std::string> proposed;
  } const cases[] = {
      {{"10", "1", "2", "3"}, {"", "", "", ""}, {"255", "0", "0", "0"}},
      {{"172", "16", "0", "0"}, {"", "", "", ""}, {"255", "255", "0", "0"}},
      {{"200", "1", "1", "0"}, {"", "", "", ""}, {"255", "255", "255", "0"}},
      {{"230", "0", "0", "0"}, {"", "", "", ""}, {"255", "0", "0", "0"}},
      {{"10", "", "2", "3"}, {"", "", "", ""}, {"", "", "", ""}},
      {{"10", "1", "2", "3"}, {"255", "", "", ""}, {"255", "", "", ""}},
  };
  for (const proposal_case& c : cases) {
    SCOPED_TRACE(c.address[0] + "." + c.address[1]);
    std::vector<std::string> proposed;
    hbtest::modal_script script([&](HWND d, int step) {
      HWND address = GetDlgItem(d, IDC_ADDRESS_IP);
      HWND mask = GetDlgItem(d, IDC_ADDRESS_MASK);
      // Three steps, each in its own call: switch to the network mode, fill the fields and move
      // the focus, then read the mask.
      if (step == 0) {
        HbInputClickWindow(GetDlgItem(d, IDC_MODE_NETWORK), VK_LBUTTON);
        return true;
      }
      if (step == 1) {
        for (int i = 0; i < 4; ++i) {
          SetWindowTextA(GetDlgItem(address, i + 1), c.address[static_cast<size_t>(i)].c_str());
          SetWindowTextA(GetDlgItem(mask, i + 1), c.mask_before[static_cast<size_t>(i)].c_str());
        }
        // Entering the mask control is what should bring the proposal, so the focus moves only
        // after the address and the old mask are in place.
        SetFocus(mask);
        return true;
      }
      for (int i = 0; i < 4; ++i) proposed.push_back(hbtest::text_of(GetDlgItem(mask, i + 1)));
      EndDialog(d, IDCANCEL);
      return false;
    });
    // An empty block, without a size or initial entries, also has to open the chooser.
    CHOOSE_ADDRESS block{};
    EXPECT_EQ(export_of<choose_address_fn>("ChooseAddress")(&block), 2);
    EXPECT_EQ(proposed, c.proposed);
    export_of<choose_address_fn>("ChooseAddressClose")(&block);
  }
}

TEST_F(AddressChooser, OkHandsBackTheRecordsAndStoresTheMode) {
  // Stores a mode other than the one expected at the start, so that a checked IP number button
  // must come from the first entry and not from the registry.
  store_mode(2);
  add_initial(make_ip_number(octets{1, 2, 3, 0}, octets{255, 255, 255, 0}));
  std::string caption;
  int first_mode = 0;
  hbtest::modal_script script([&](HWND d, int step) {
    // The look-up begun by Add shows the resolver, which is left to finish by itself.
    if (is_resolver(d)) return true;
    switch (step) {
      case 0:
        caption = hbtest::text_of(d);
        first_mode = SendDlgItemMessageA(d, IDC_MODE_IP_NUMBER, BM_GETCHECK, 0, 0) == BST_CHECKED;
        perform(d, mode_of(IDC_MODE_DOMAIN));
        return true;
      case 1: perform(d, name("one.example")); return true;
      case 2: perform(d, click(IDC_ADDRESS_ADD)); return true;
      // Whatever step number follows the resolver's calls ends up here, so OK is clicked once the
      // chooser is back.
      default: perform(d, click(IDOK)); return false;
    }
  });
  CHOOSE_ADDRESS block{};
  block.cbSize = sizeof block;
  block.ppInitial = initial_.data();
  block.nInitial = 1;
  block.pszCaption = "Remote addresses of the rule";
  ASSERT_EQ(export_of<choose_address_fn>("ChooseAddress")(&block), 1);
  EXPECT_EQ(caption, "Remote addresses of the rule");
  EXPECT_TRUE(first_mode);  // the first entry's kind, whatever was stored
  // The domain mode was in use when OK was clicked, and it is stored as 0 in place of the 2 from
  // the start.
  EXPECT_EQ(stored_mode(), 0);
  // The initial entry comes first and the resolved one after it, in the order of the rows.
  ASSERT_EQ(block.nResult, 2);
  const ADDRESS_INFO& copied = *block.ppResult[0];
  // The chooser returns a record of its own, not the caller's pointer, so the fixture can still
  // free the initial entry.
  EXPECT_NE(&copied, initial_[0]);
  // The record is packed: its texts are read by value, never bound to a reference.
  const char* copied_text = copied.pszText;
  const char* copied_domain = copied.pszDomain;
  EXPECT_STREQ(copied_text, "1.2.3.*");
  EXPECT_EQ(copied_domain, nullptr);
  const ADDRESS_INFO& resolved = *block.ppResult[1];
  const BYTE address[4] = {192, 168, 5, 5}, all[4] = {255, 255, 255, 255};
  // A resolved name carries its address in both address fields with a mask of all ones, and is not
  // a subnet.
  EXPECT_EQ(std::memcmp(resolved.abAddress, address, 4), 0);
  EXPECT_EQ(std::memcmp(resolved.abAddress2, address, 4), 0);
  EXPECT_EQ(std::memcmp(resolved.abMask, all, 4), 0);
  EXPECT_EQ(resolved.bSubnet, 0);
  const char* resolved_text = resolved.pszText;
  const char* resolved_domain = resolved.pszDomain;
  EXPECT_STREQ(resolved_text, "one.example (192.168.5.5)");
  EXPECT_STREQ(resolved_domain, "one.example");
  EXPECT_EQ(export_of<choose_address_fn>("ChooseAddressClose")(&block), 0);
}

// Enter in an empty name field shows the message and still closes the chooser as OK would: the
// result is 1, the list is empty and the mode is stored.
TEST_F(AddressChooser, EnterWithAnEmptyNameTellsAndClosesWithOk) {
  chooser_seen seen;
  CHOOSE_ADDRESS block{};
  EXPECT_EQ(run({mode_of(IDC_MODE_DOMAIN), focus(IDC_ADDRESS_DOMAIN), key(VK_RETURN)}, &seen, &block), 1);
  EXPECT_TRUE(seen.closed_by_acts);
  EXPECT_EQ(boxes(), std::vector<std::string>{"No domain name was specified."});
  EXPECT_EQ(block.nResult, 0);
  EXPECT_EQ(stored_mode(), 0);
  export_of<choose_address_fn>("ChooseAddressClose")(&block);
}

// With a complete address in the field, Enter adds it and leaves the dialog open. The 2 comes from
// the Cancel that run clicks after the last act.
TEST_F(AddressChooser, EnterInAFilledFieldAddsAndStays) {
  chooser_seen seen;
  CHOOSE_ADDRESS block{};
  EXPECT_EQ(run({ip({"7", "7", "7", "7"}), focus(IDC_ADDRESS_IP), key(VK_RETURN)}, &seen, &block), 2);
  EXPECT_EQ(seen.rows, std::vector<std::string>{"7.7.7.7"});
  export_of<choose_address_fn>("ChooseAddressClose")(&block);
}

TEST_F(AddressChooser, CancelDuringALookUpClosesTheResolverAndDropsTheResult) {
  // A manual-reset event, not signalled at first; it becomes signalled once a look-up is being
  // held.
  HANDLE held = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // Has to be set before the chooser starts a look-up, or the first one could finish before Cancel
  // is clicked.
  HbHoldNameLookups(held);
  bool resolver_seen = false;
  std::vector<std::string> rows_after;
  // Counts the chooser's own calls only. The script is also called for the resolver, so its step
  // argument would not match the cases below.
  int chooser_step = 0;
  hbtest::modal_script script([&](HWND d, int) {
    if (is_resolver(d)) {
      // The script may see the resolver again while it closes, and sees it once more for
      // twin.example. Only the first look-up is cancelled; the later one has to run to its end.
      if (resolver_seen) return true;
      resolver_seen = true;
      // The look-up is held on its thread: Cancel must not wait for it.
      EXPECT_TRUE(hbtest::wait_signalled(held, hbtest::kWaitMs, "the held name look-up"));
      HbInputClickWindow(GetDlgItem(d, IDCANCEL), VK_LBUTTON);
      return true;
    }
    switch (chooser_step++) {
      case 0: perform(d, mode_of(IDC_MODE_DOMAIN)); return true;
      case 1: perform(d, name("one.example")); return true;
      case 2: perform(d, click(IDC_ADDRESS_ADD)); return true;
      case 3:
        // The resolver is gone; the held look-up now ends and its result is dropped.
        HbReleaseNameLookups();
        // A second look-up shows that the chooser still works after the cancelled one. If the
        // dropped result came in late, one.example would appear among the rows.
        perform(d, name("twin.example"));
        return true;
      case 4: perform(d, click(IDC_ADDRESS_ADD)); return true;
      default:
        rows_after = list_texts(d);
        perform(d, click(IDCANCEL));
        return false;
    }
  });
  CHOOSE_ADDRESS block{};
  EXPECT_EQ(export_of<choose_address_fn>("ChooseAddress")(&block), 2);
  // Without this the test could pass although no resolver was ever shown.
  EXPECT_TRUE(resolver_seen);
  EXPECT_EQ(rows_after, (std::vector<std::string>{"twin.example (10.0.0.7)", "twin.example (10.0.0.8)"}));
  // A look-up that the person cancelled is not reported as an error.
  EXPECT_TRUE(boxes().empty());
  export_of<choose_address_fn>("ChooseAddressClose")(&block);
  CloseHandle(held);
}

// The chooser with one entry of each kind, the network selected: its two
// address controls show the network and its mask.
TEST_F(AddressChooser, Looks) {
  add_initial(make_ip_number(octets{195, 168, 1, 0}, octets{255, 255, 255, 0}));
  add_initial(make_network(octets{192, 168, 1, 0}, octets{255, 255, 255, 0}));
  add_initial(make_resolved("one.example", octets{192, 168, 5, 5}));
  bool matches = false;
  hbtest::modal_script script([&](HWND d, int step) {
    if (step == 0) {
      // Row 1 is the network, the second of the three entries.
      perform(d, select_row(1));
      return true;
    }
    // Compared one step after the selection, when the chooser has handled it. The result is kept
    // and checked after the call, so a mismatch still lets the dialog close.
    matches = hbtest::matches_reference(d, "address_network");
    perform(d, click(IDCANCEL));
    return false;
  });
  CHOOSE_ADDRESS block{};
  block.cbSize = sizeof block;
  block.ppInitial = initial_.data();
  block.nInitial = static_cast<int>(initial_.size());
  EXPECT_EQ(export_of<choose_address_fn>("ChooseAddress")(&block), 2);
  EXPECT_TRUE(matches);
  export_of<choose_address_fn>("ChooseAddressClose")(&block);
}

// Run by the next test in a process of its own: a name looked up, and the
// process left with hb_ctrls still loaded.
TEST_F(AddressChooser, DISABLED_AProcessEndsWithTheModuleLoadedAfterALookUp) {
  chooser_seen seen;
  CHOOSE_ADDRESS block{};
  EXPECT_EQ(run({mode_of(IDC_MODE_DOMAIN), name("one.example"), click(IDC_ADDRESS_ADD)}, &seen, &block), 2);
  EXPECT_EQ(seen.rows, std::vector<std::string>{"one.example (192.168.5.5)"});
  export_of<choose_address_fn>("ChooseAddressClose")(&block);
  module = nullptr;  // still loaded when main returns
}

// A look-up's thread keeps nothing that would stop the process at its end.
TEST(AddressChooserProcess, AProcessThatLookedANameUpEndsCleanly) {
  char program[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameA(nullptr, program, sizeof program), 0u);
  hbtest::running_program child;
  ASSERT_TRUE(child.start({program, "--gtest_also_run_disabled_tests",
                           "--gtest_filter=AddressChooser.DISABLED_AProcessEndsWithTheModuleLoadedAfterALookUp"}));
  // A crash or a failed check in the child gives another exit code, and a hang keeps wait from
  // returning 0.
  EXPECT_EQ(child.wait(), 0) << child.output();
  // Google Test also exits with 0 when a filter matches nothing, so the summary line proves that
  // the one test did run.
  EXPECT_NE(child.output().find("[  PASSED  ] 1 test"), std::string::npos) << child.output();
}

}  // namespace
}  // namespace ctrlstest
