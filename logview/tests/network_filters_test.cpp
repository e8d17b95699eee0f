// The address, port and protocol filters: conditions, saved texts, the
// protocol they share through their site, and hb_cmn's dialogs driven as
// a person would.
#include <gtest/gtest.h>

#include <hb_input.h>
#include <hb_testing.h>

#include <cstring>
#include <string>
#include <vector>

#include "filter_support.h"
#include "filters/ip_addr_filter.h"
#include "filters/port_filters.h"
#include "hb_test.h"
#include "interfaces/hb_cmn_ids.h"
#include "log_fixture.h"

namespace logtest {
namespace {

uint32_t address(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  const uint8_t o[4] = {a, b, c, d};
  uint32_t v;
  std::memcpy(&v, o, 4);
  return v;
}

// Sets address, mask and display text and leaves the other members at the defaults of
// ADDRESS_INFO. A test that needs a host name sets domain on the stored entry afterwards.
ADDRESS_INFO entry(uint32_t addr, uint32_t mask, const char* text = "") {
  ADDRESS_INFO e;
  e.addr = addr;
  e.mask = mask;
  e.text = text;
  return e;
}

// Gives an empty string when the control is missing or empty, because the buffer starts zeroed; a
// longer text is cut at 4095 characters.
std::string dialog_text(HWND dialog, int id) {
  char text[4096] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

std::string caption_of(HWND dialog) {
  char text[256] = {};
  GetWindowTextA(dialog, text, sizeof text);
  return text;
}

// Types over a dialog's edit and presses a button, as the script's step.
void answer(HWND dialog, int edit, const char* text, int button) {
  // A null text leaves the edit as the dialog filled it.
  if (text) SetDlgItemTextA(dialog, edit, text);
  // Posted, not sent, so the button takes effect in the dialog's own message loop after the
  // script's callback has returned, not while the callback still reads or fills the dialog.
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

// Gives the tests of this file an offered hb_cmn and a window to own the dialogs. A test that
// wants another hb_cmn calls offer_hb_cmn again before it creates its columns.
class NetworkFilters : public LogModule {
 protected:
  void SetUp() override {
    LogModule::SetUp();
    offer_hb_cmn(true);
    // A popup without WS_VISIBLE: it serves as the owner window handed to edit() and does not
    // appear on screen.
    parent = CreateWindowExA(0, "STATIC", "editor", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             nullptr, nullptr);
  }
  void TearDown() override {
    DestroyWindow(parent);
    offer_hb_cmn(false);
    LogModule::TearDown();
  }
  HWND parent = nullptr;
};

// All bits set, so it reads the same in either byte order. As a mask it leaves no host bits, which
// makes the lower and upper bound of an address condition equal.
const uint32_t kHost = 0xFFFFFFFF;

TEST_F(NetworkFilters, AddressConditions) {
  filtered_column<ip_addr_filter> column;
  struct address_case {
    std::vector<ADDRESS_INFO> entries;
    // Compared to the letter: each piece starts with a space and pieces are joined by " or ",
    // which is why two spaces stand before every later bracket.
    std::string condition;
  };
  const address_case cases[] = {
      {{}, ""},
      {{entry(address(192, 168, 0, 1), kHost)}, " (c >= -1062731775 and c <= -1062731775)"},
      {{entry(address(10, 0, 0, 0), address(255, 0, 0, 0))},
       " (c >= 167772160 and c <= 184549375)"},
      // From the address itself, not the address under the mask.
      {{entry(address(10, 1, 2, 3), address(255, 255, 255, 0)), entry(address(1, 2, 3, 4), kHost)},
       " (c >= 167838211 and c <= 167838463) or  (c >= 16909060 and c <= 16909060)"},
      // Across 127.255.255.255 to 128.0.0.0: the pieces on either side.
      {{entry(0, 0)},
       " (c >= 0 and c <= 2147483647) or  (c >= -2147483648 and c <= -1)"},
      {{entry(address(127, 0, 0, 0), address(127, 0, 0, 0))},
       " (c >= 2130706432 and c <= 2147483647) or  (c >= -2147483648 and c <= -1)"},
  };
  for (const address_case& c : cases) {
    // Replaces the whole list, so one column serves all cases and nothing of the case before
    // remains.
    column->entries = c.entries;
    EXPECT_EQ(condition(*column.filter), c.condition);
  }
}

// Covers both directions of the saved form and the display texts. The numbered keys carry the
// position of the entry, and an entry's text and host name have keys of their own.
TEST_F(NetworkFilters, AddressTexts) {
  filtered_column<ip_addr_filter> column;
  // The second entry has no display text. The value text then holds the first entry's text alone,
  // with no separator left over for the second.
  column->entries = {entry(address(10, 0, 0, 0), address(255, 0, 0, 0), "10.0.0.0 (255.0.0.0)"),
                     entry(address(1, 2, 3, 4), kHost)};
  column->entries[1].domain = "host";
  EXPECT_EQ(value_text(*column.filter), "10.0.0.0 (255.0.0.0)");
  // DNS and Domen are written where they hold something: entry 0 has no Domen0 and entry 1 no
  // DNS1. The range keys appear for both entries even though no range is in use.
  EXPECT_EQ(saved(*column.filter),
            "{Enable:=0}{Addr0:=10.0.0.0}{Mask0:=255.0.0.0}{AddrRange0:=0.0.0.0}{UseRange0:=false}"
            "{DNS0:=10.0.0.0 (255.0.0.0)}{Addr1:=1.2.3.4}{Mask1:=255.255.255.255}"
            "{AddrRange1:=0.0.0.0}{UseRange1:=false}{Domen1:=host}");
  struct load_case {
    std::string text;
    std::vector<std::string> addresses;  // "addr/mask text|domain"
  };
  const std::string too_long(1024, '1');
  // Missing octets become 0, empty parts between dots are skipped, and an octet keeps its low
  // eight bits: 300 - 256 = 44. With UseRange0 true the stored text x gives way to one built from
  // address and mask. In the last two cases an entry without a mask, or with an address text of
  // 1024 characters, is not loaded. A gap also ends the list: the complete entry 2 behind the
  // incomplete entry 1 is left out.
  const load_case cases[] = {
      {"{Addr0:=1.2.3}{Mask0:=255.255.255.255}", {"1.2.3.0/255.255.255.255 |"}},
      {"{Addr0:=1..2.3.4}{Mask0:=300.255}{DNS0:=x}{Domen0:=d}", {"1.2.3.4/44.255.0.0 x|d"}},
      {"{Addr0:=1.2.3.4}{Mask0:=255.0.0.0}{UseRange0:=true}{DNS0:=x}",
       {"1.2.3.4/255.0.0.0 1.2.3.4 (255.0.0.0)|"}},
      {"{Addr0:=1.1.1.1}{Mask0:=255.255.255.255}{Addr1:=2.2.2.2}{Addr2:=3.3.3.3}{Mask2:=1.1.1.1}",
       {"1.1.1.1/255.255.255.255 |"}},
      {"{Addr0:=1.1.1.1}{Mask0:=255.255.255.255}{Addr1:=" + too_long + "}{Mask1:=255.0.0.0}",
       {"1.1.1.1/255.255.255.255 |"}},
  };
  for (const load_case& c : cases) {
    // The answer is true for shortened lists as well, so it does not tell whether every entry was
    // taken. Loading replaces the entries of the previous case.
    EXPECT_TRUE(column->load_text(c.text.c_str()));
    std::vector<std::string> loaded;
    for (const ADDRESS_INFO& e : column->entries)
      loaded.push_back(format_dotted(e.addr) + "/" + format_dotted(e.mask) + " " + e.text + "|" +
                       e.domain);
    EXPECT_EQ(loaded, c.addresses) << c.text;
  }
  // An entry without a display text leaves the value text empty.
  column->load_text("{Addr0:=1.1.1.1}{Mask0:=255.255.255.255}");
  EXPECT_EQ(value_text(*column.filter), "");
  addr_mask named;
  // With a full mask the display form is the name followed by the address alone. The name stays
  // with the caller, who allocates it with strdup and frees it after the call.
  named.Addr = address(192, 168, 1, 5);
  named.Mask = kHost;
  named.DNS = strdup("www-host");
  EXPECT_EQ(address_display_form(named), "www-host (192.168.1.5)");
  std::free(named.DNS);
  named.DNS = strdup(std::string(120, 'h').c_str());
  EXPECT_EQ(address_display_form(named).size(), 99u);
}

// The address dialog shows the entries with their host names and gives
// back what the person typed; Cancel keeps the entries.
TEST_F(NetworkFilters, AddressesAreEditedInHbCmnsDialog) {
  filtered_column<ip_addr_filter> column;
  // The display text "old" must not turn up in the dialog: its lines are built from host name,
  // address and mask.
  column->entries = {entry(address(10, 0, 0, 0), address(255, 0, 0, 0), "old")};
  column->entries[0].domain = "lan";
  std::string shown, title;
  {
    // The script lives in a block of its own, so it covers this one edit() and is gone before the
    // next script is set up.
    hbtest::modal_script script([&](HWND d, int) {
      // Caption and text are copied inside the callback because the dialog no longer exists once
      // edit() returns.
      title = caption_of(d);
      shown = dialog_text(d, IDC_HB_CMN_ADDRESSES);
      answer(d, IDC_HB_CMN_ADDRESSES, "www-host 192.168.1.5\r\n10.1.0.0/255.255.0.0", IDOK);
      return false;
    });
    EXPECT_TRUE(column->edit(parent, 0));
  }
  EXPECT_EQ(title, "Choose address");
  EXPECT_EQ(shown, "lan 10.0.0.0/255.0.0.0\r\n");
  // The first typed line has no mask and counts as a single host, so its form shows name and
  // address. The second has no name and shows its address and mask.
  EXPECT_EQ(value_text(*column.filter), "www-host (192.168.1.5), 10.1.0.0 (255.255.0.0)");
  ASSERT_EQ(column->entries.size(), 2u);
  EXPECT_EQ(column->entries[0].domain, "www-host");
  EXPECT_EQ(column->entries[1].domain, "");
  {
    hbtest::modal_script script([&](HWND d, int) {
      answer(d, IDC_HB_CMN_ADDRESSES, "1.1.1.1", IDCANCEL);
      return false;
    });
    EXPECT_FALSE(column->edit(parent, 0));
  }
  // Had Cancel been taken as a confirmation, the single address typed would have left one entry.
  EXPECT_EQ(column->entries.size(), 2u);
}

// The port filter takes its protocol from the protocol filter of its site.
TEST_F(NetworkFilters, PortsFollowTheProtocolFilter) {
  filtered_column<protocol_filter> protocol("p", "Protocol");
  filtered_column<port_filter> port("c", "Remote Port");
  fake_site site;
  // The port filter finds the protocol filter through this list, so both must be in it, and the
  // port filter must know the site, before a protocol is asked for.
  site.entries = {protocol.filter, port.filter};
  protocol->set_site(&site);
  port->set_site(&site);
  port->ports.assign("80, 443");
  port->set_enabled(rule_state::on);

  // Protocol filter off: no protocol; 102 suspends the port filter.
  protocol->load_text("{Prot0:=6}{Prot1:=1}");
  EXPECT_EQ(value_text(*port.filter), "First choose protocol field");
  EXPECT_FALSE(port->has_values());
  // The test passes the message on itself, as the change of protocol happened without one. The 1
  // is the answer that comes back through the site.
  EXPECT_EQ(site.notify(rule_notify::protocol_changed, 0, 0), 1);
  EXPECT_EQ(port->is_enabled(), rule_state::suspended);
  EXPECT_EQ(condition(*port.filter), "");

  // On with TCP and ICMP: TCP; the suspended filter is switched off.
  protocol->set_enabled(rule_state::on);
  site.notify(rule_notify::protocol_changed, 0, 0);
  // The filter was on before it was suspended, but a protocol coming back leaves it off and not on
  // again.
  EXPECT_EQ(port->is_enabled(), rule_state::off);
  EXPECT_EQ(port->protocol(), 6);
  // The condition is built although the filter is off. What emptied it above was the missing
  // protocol.
  EXPECT_EQ(condition(*port.filter), "c=80 or c=443");
  EXPECT_EQ(value_text(*port.filter), "80, 443");
  EXPECT_EQ(condition(*protocol.filter), "p=6 or p=1");
  EXPECT_EQ(value_text(*protocol.filter), "TCP, ICMP");

  // UDP before TCP: UDP.
  protocol->load_text("{Enable:=1}{Prot0:=17}{Prot1:=6}");
  // The first TCP or UDP in the list decides: 6 before 1 gave TCP, 17 before 6 gives UDP.
  EXPECT_EQ(port->protocol(), 17);
  struct port_case {
    const char* ports;
    std::string condition;
  };
  // Ports above 32767 are matched in two ways, as the number itself and as the signed 16-bit value
  // with the same bits: 65535 - 65536 = -1. A range is treated the same: 30000-40000 also covers
  // -32768 up to 40000 - 65536 = -25536, the lower end starting at 32768. Service names are
  // resolved, and a text that is no port list gives no condition.
  const port_case cases[] = {
      {"1000-2000, 53", "(c>=1000 and c<=2000) or c=53"},
      {"domain", "c=53"},
      {"32767, 32768, 65535",
       "c=32767 or (c=32768 or c=-32768) or (c=65535 or c=-1)"},
      {"30000-40000", "((c>=30000 and c<=40000) or (c>=-32768 and c<=-25536))"},
      {"40000-50000", "((c>=40000 and c<=50000) or (c>=-25536 and c<=-15536))"},
      {"not a port", ""},
      {"", ""},
  };
  for (const port_case& c : cases) {
    port->ports.assign(c.ports);
    EXPECT_EQ(condition(*port.filter), c.condition) << c.ports;
  }
  // A text too long to be a port list is not one.
  std::string many = "80";
  while (many.size() <= port_filter::max_ports_text) many += ", 80";
  // Every item in the text is valid by itself and the text is just past max_ports_text, so its
  // length alone empties the condition.
  port->ports.assign(many.c_str());
  EXPECT_EQ(condition(*port.filter), "");

  // Older flags load as numbers and are not written again.
  protocol->load_text("{TCP:=true}{UDP:=true}");
  // The text has no Enable key, and the filter that was loaded with Enable 1 before is saved as
  // off: a missing key resets the state.
  EXPECT_EQ(saved(*protocol.filter), "{Enable:=0}{Prot0:=6}{Prot1:=17}");
  EXPECT_EQ(condition(*protocol.filter), "p=6 or p=17");
  port->ports.assign("80, 443");
  EXPECT_EQ(saved(*port.filter), "{Enable:=0}{Ports:=80, 443}");
}

// Without hb_cmn there are no names and no port conditions.
TEST_F(NetworkFilters, WithoutHbCmn) {
  offer_hb_cmn(false);
  filtered_column<protocol_filter> protocol("p", "Protocol");
  filtered_column<port_filter> port;
  fake_site site;
  site.entries = {protocol.filter, port.filter};
  port->set_site(&site);
  // Protocol and site are in order here, so the empty port condition below comes from the missing
  // hb_cmn. The protocol condition needs just the number and still works.
  protocol->load_text("{Enable:=1}{Prot0:=6}");
  port->ports.assign("80");
  EXPECT_EQ(value_text(*protocol.filter), "Undefined");
  EXPECT_EQ(condition(*protocol.filter), "p=6");
  EXPECT_EQ(condition(*port.filter), "");
  EXPECT_FALSE(port->edit(parent, 0));
  EXPECT_FALSE(protocol->edit(parent, 0));
}

TEST_F(NetworkFilters, PortsAndProtocolsAreEditedInHbCmnsDialogs) {
  filtered_column<protocol_filter> protocol("p", "Protocol");
  filtered_column<port_filter> port("c", "Remote Port");
  fake_site site;
  site.entries = {protocol.filter, port.filter};
  protocol->set_site(&site);
  port->set_site(&site);
  // No protocol yet: the port dialog is not opened.
  EXPECT_FALSE(port->edit(parent, 0));

  // Drops whatever was recorded so far, so the list below shows the messages of the protocol
  // dialog alone.
  site.notified.clear();
  std::string shown, title;
  {
    hbtest::modal_script script([&](HWND d, int) {
      title = caption_of(d);
      // Names and numbers may be mixed; both end up as numbers, 6 and 1, in the order typed.
      answer(d, IDC_HB_CMN_PROTOCOLS, "tcp, 1", IDOK);
      return false;
    });
    EXPECT_TRUE(protocol->edit(parent, 0));
  }
  EXPECT_EQ(title, "Protocol Filter");
  EXPECT_EQ(site.notified, std::vector<int>{rule_notify::values_changed});
  EXPECT_EQ(saved(*protocol.filter), "{Enable:=0}{Prot0:=6}{Prot1:=1}");
  // The port dialog needs a protocol, and a protocol filter that is off supplies none.
  protocol->set_enabled(rule_state::on);

  port->ports.assign("80, 8080-8090");
  {
    hbtest::modal_script script([&](HWND d, int) {
      title = caption_of(d);
      shown = dialog_text(d, IDC_HB_CMN_PORTS);
      answer(d, IDC_HB_CMN_PORTS, "smtp, 8080, 40000-40010", IDOK);
      return false;
    });
    EXPECT_TRUE(port->edit(parent, 0));
  }
  EXPECT_EQ(title, "Remote Port Filter");
  EXPECT_EQ(shown, "http, 8080-8090");
  // Written back in full with the tokenizer's names.
  EXPECT_STREQ(port->ports.c_str(), "smtp, 8080, 40000-40010");
  {
    hbtest::modal_script script([&](HWND d, int) {
      answer(d, IDC_HB_CMN_PORTS, "21", IDCANCEL);
      return false;
    });
    EXPECT_FALSE(port->edit(parent, 0));
  }
  EXPECT_STREQ(port->ports.c_str(), "smtp, 8080, 40000-40010");
  // A stored text the tokenizer refuses: no dialog.
  port->ports.assign("no such port");
  EXPECT_FALSE(port->edit(parent, 0));
  // A result longer than a port text may be keeps the ports.
  std::string many = "1";
  // Steps of two leave no neighbouring ports that could be written as one range, and the loop
  // stops at the first text past max_ports_text.
  for (int p = 3; many.size() <= port_filter::max_ports_text; p += 2) many += ", " + std::to_string(p);
  port->ports.assign("80");
  {
    hbtest::modal_script script([&](HWND d, int) {
      answer(d, IDC_HB_CMN_PORTS, many.c_str(), IDOK);
      return false;
    });
    // OK was pressed, yet the answer is false, the same as for Cancel, and the 80 assigned before
    // the dialog remains.
    EXPECT_FALSE(port->edit(parent, 0));
  }
  EXPECT_STREQ(port->ports.c_str(), "80");
}

// A confirmed dialog that gives no result changes nothing. The hb_cmn of
// this test is the first its process loads, as each test runs alone.
TEST_F(NetworkFilters, ADialogWithoutAResultChangesNothing) {
  // A module already in the process would be found by its name, and the one from the empty_cmn
  // folder would not be used.
  if (GetModuleHandleA("hb_cmn.dll")) GTEST_SKIP() << "hb_cmn is loaded already";
  offer_hb_cmn(true, hbtest::test_dir() + "/empty_cmn");
  filtered_column<ip_addr_filter> addresses;
  addresses->entries = {entry(address(10, 0, 0, 0), address(255, 0, 0, 0), "lan")};
  EXPECT_FALSE(addresses->edit(parent, 0));
  ASSERT_EQ(addresses->entries.size(), 1u);
  EXPECT_EQ(addresses->entries[0].text, "lan");

  filtered_column<protocol_filter> protocol("p", "Protocol");
  filtered_column<port_filter> port;
  fake_site site;
  site.entries = {protocol.filter, port.filter};
  protocol->set_site(&site);
  port->set_site(&site);
  protocol->load_text("{Enable:=1}{Prot0:=6}");
  port->ports.assign("80");
  site.notified.clear();
  EXPECT_FALSE(protocol->edit(parent, 0));
  EXPECT_EQ(saved(*protocol.filter), "{Enable:=1}{Prot0:=6}");
  EXPECT_FALSE(port->edit(parent, 0));
  EXPECT_STREQ(port->ports.c_str(), "80");
  // The protocol edit reported no values_changed. The single message is the port filter asking for
  // its protocol.
  EXPECT_EQ(site.notified, std::vector<int>{rule_notify::ask_protocol});
}

}  // namespace
}  // namespace logtest
