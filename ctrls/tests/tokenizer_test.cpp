// The tokenizers of hb_ctrls as the host calls them: list files read by
// section, lookups, port lists parsed into ranges with the user told what
// is wrong and the caller where, and the ICMP type names.
#include <cstring>
#include <string>
#include <vector>

#include "ctrls_fixture.h"

namespace ctrlstest {
namespace {

// Both ends are included, so a single port 80 is {80, 80}. The defaulted comparison lets whole
// vectors be compared in one expectation.
struct range {
  unsigned low, high;
  bool operator==(const range&) const = default;
};

// Keeps track of the tokenizers a test opens, so that they are closed even when an assertion ends
// the test early.
class CtrlsTokenizers : public CtrlsModule {
 protected:
  ITokenizer* open(int type, unsigned flags = 0) {
    ITokenizer* t = export_of<open_tokenizer_fn>("OpenTokenizer")(type, flags);
    // A failed open returns null and is not recorded, so TearDown closes only real tokenizers.
    if (t) opened.push_back(t);
    return t;
  }
  void TearDown() override {
    // The tokenizers are closed through the module's own export, which has to happen before the
    // base class tears the module down.
    auto close = export_of<close_tokenizer_fn>("CloseTokenizer");
    for (ITokenizer* t : opened) close(t);
    CtrlsModule::TearDown();
  }
  // Copies the ranges left by the latest parse, in the order the text gave them.
  static std::vector<range> ranges_of(ITokenizer* t) {
    std::vector<range> found;
    for (int i = 0; i < t->GetRangeCount(); ++i)
      found.push_back({t->GetRangeLow(i), t->GetRangeHigh(i)});
    return found;
  }
  struct entry {
    unsigned number;
    std::string name, description;
    bool operator==(const entry&) const = default;
  };
  // Builds strings straight from the returned pointers, which must not be null; staying below
  // GetCount keeps the indexes valid.
  static std::vector<entry> entries_of(ITokenizer* t) {
    std::vector<entry> found;
    for (int i = 0; i < t->GetCount(); ++i)
      found.push_back({t->GetNumber(i), t->GetName(i), t->GetDescription(i)});
    return found;
  }
  std::vector<ITokenizer*> opened;
};

// Lines of every kind: comments, headers compared whole and without case,
// "#" entries, malformed lines and numbers at and beyond the limits.
constexpr char kListFile[] =
    "); the test's list\r\n"
    "7,before,Before any header\r\n"
    "[TCP]\r\n"
    "#25,smtp,Mail\r\n"
    "7,echo,Echo service);(old\r\n"
    "80,http,World Wide Web, HTTP\r\n"
    "  81 , web2 ,two blanks\r\n"
    "\r\n"
    "abc,bad,not a number\r\n"
    "65535,max,too large\r\n"
    "-1,negative,below zero\r\n"
    "65534,top,largest\r\n"
    "0,zero,smallest\r\n"
    "nocomma\r\n"
    "22,onecomma\r\n"
    "80,http-again,the same number\r\n"
    "[tcp] ; mail\r\n"
    "90,outside,another section\r\n"
    "[udp]\r\n"
    "53,domain,Domain names\n"
    "#[tcp]\n"
    "54,after-hash,still udp\n";

// The "#66" line is the only entry that depends on the flag: two entries without it, three with
// it.
constexpr char kProtocols[] =
    "[Transport layer protocols]\n"
    "0,ip,Any protocol\n"
    "6,tcp,Transmission Control\n"
    "#66,rvd,Old\n";

// Shows which lines count. Entries before the first header are skipped, "[TCP]" matches without
// regard to case, and "[tcp] ; mail" is not the same header, so 90 is left out. An entry needs two
// commas and a number from 0 to 65534.
TEST_F(CtrlsTokenizers, ListFilesAreReadBySectionLineByLine) {
  install(kListFile, kProtocols);
  // The description runs to the end of the line, further commas included, but stops at ");".
  // Blanks around the number are ignored, while those around the name are kept, as in " web2 ".
  // Both entries for 80 stay in the list.
  const std::vector<entry> tcp = {
      {7, "echo", "Echo service"},  {80, "http", "World Wide Web, HTTP"},
      {81, " web2 ", "two blanks"}, {65534, "top", "largest"},
      {0, "zero", "smallest"},      {80, "http-again", "the same number"}};
  EXPECT_EQ(entries_of(open(ctrls_tokenizer::tcp_ports)), tcp);
  std::vector<entry> with_commented = tcp;
  // With the flag, "#" entries take their place in file order, so 25 comes first.
  with_commented.insert(with_commented.begin(), {25, "smtp", "Mail"});
  EXPECT_EQ(entries_of(open(ctrls_tokenizer::tcp_ports, ctrls_tokenizer::include_commented)),
            with_commented);
  // A "#" line is never a header, even when its rest looks like one.
  EXPECT_EQ(entries_of(open(ctrls_tokenizer::udp_ports)),
            (std::vector<entry>{{53, "domain", "Domain names"}, {54, "after-hash", "still udp"}}));
  EXPECT_EQ(entries_of(open(ctrls_tokenizer::protocols)),
            (std::vector<entry>{{0, "ip", "Any protocol"}, {6, "tcp", "Transmission Control"}}));
  EXPECT_EQ(entries_of(open(ctrls_tokenizer::protocols, 1)).size(), 3u);
}

// A lookup by number returns the first match and uses only the low 16 bits. Indexes out of range
// give null or 0 instead of failing.
TEST_F(CtrlsTokenizers, LookupsAndTheClassNames) {
  install(kListFile, kProtocols);
  ITokenizer* tcp = open(ctrls_tokenizer::tcp_ports);
  EXPECT_STREQ(tcp->GetNameByNumber(80), "http");           // the first of two wins
  EXPECT_STREQ(tcp->GetNameByNumber(0xFFFF0050u), "http");  // the low 16 bits
  // 90 stands in the file, but under a different header.
  EXPECT_EQ(tcp->GetNameByNumber(90), nullptr);
  // Indexes out of range.
  EXPECT_EQ(tcp->GetName(-1), nullptr);
  EXPECT_EQ(tcp->GetName(tcp->GetCount()), nullptr);
  EXPECT_EQ(tcp->GetDescription(99), nullptr);
  // 0 is also the number of a real entry in this list, so a caller must compare with GetCount to
  // tell the two apart.
  EXPECT_EQ(tcp->GetNumber(99), 0u);
  // Nothing has been parsed yet, so even index 0 is out of range.
  EXPECT_EQ(tcp->GetRangeLow(0), 0u);
  EXPECT_EQ(tcp->GetRangeHigh(-1), 0u);

  // Ties each type number to the list file and section it reads.
  struct names {
    int type;
    const char *file, *section;
  } const cases[] = {{1, "service.lst", "[tcp]"},
                     {2, "service.lst", "[udp]"},
                     {3, "protocls.lst", "[Transport layer protocols]"}};
  for (const names& c : cases) {
    ITokenizer* t = open(c.type);
    ASSERT_NE(t, nullptr) << c.type;
    EXPECT_STREQ(t->GetListFileName(), c.file);
    EXPECT_STREQ(t->GetSectionName(), c.section);
  }
}

TEST_F(CtrlsTokenizers, WrongTypesMissingFilesAndNullCloses) {
  install("", "");
  // Removed after the install and before any open, so the tokenizer below meets a file that is not
  // there.
  std::filesystem::remove(folder + "service.lst");
  // 0 and 4 lie just outside the valid types 1 to 3, and -1 covers negative values.
  for (int type : {0, 4, -1}) {
    // Cleared on each pass, so the comparison sees the message of this open alone.
    HbTestReset(HB_RESET_DEBUG_OUTPUT);
    EXPECT_EQ(open(type), nullptr);
    EXPECT_STREQ(HbDebugOutput(), "Wrong tokenizer type\r\n");
  }
  ITokenizer* tcp = open(ctrls_tokenizer::tcp_ports);
  // A missing list file is not an error at open: the tokenizer exists but has no entries.
  ASSERT_NE(tcp, nullptr);
  EXPECT_EQ(tcp->GetCount(), 0);
  EXPECT_FALSE(tcp->ParsePorts("smtp", false, false));  // every alias is unknown
  EXPECT_EQ(boxes(), std::vector<std::string>{"Specified port alias not found: \"smtp\"."});
  // Both close functions must accept null.
  export_of<close_tokenizer_fn>("CloseTokenizer")(nullptr);
  export_of<close_icmp_tokenizer_fn>("CloseICMPTokenizer")(nullptr);
}

// An empty message in a case means that no box may appear.
constexpr char kNone[] = "";
constexpr char kMissing[] = "The port number or range was not specified.";
constexpr char kOutOfRange[] = "Port number must be in range from 1 to 65535.";
constexpr char kDuplicate[] = "This port has already been specified.";
constexpr char kRangeDuplicate[] = "This port range has already been specified.";
constexpr char kOrder[] = "Lower bound of the port range cannot exceed upper.";
constexpr char kEmpty[] = "No ports were specified.";

// The ranges field holds what is left after the parse, even a failed one: those read before the
// faulty part. The error_pos field is the index of the last comma or hyphen reached, or 0 if there
// was none, and it is set on success too.
struct parse_case {
  const char* text;
  bool skip_last, allow_empty;
  bool parsed;
  std::vector<range> ranges;
  std::string message;
  int error_pos;
};

// In "80,90-" the hyphen at index 5 has nothing after it, so the parse fails there and keeps {80,
// 80}. With skip_last the last item is dropped unread, even a full "80-90". Only an exact repeat
// is a duplicate: "80,80-80" fails, while "80-90,85" overlaps and passes. "1-2-3" fails without a
// box. Spaces are ignored, but a tab becomes part of the alias.
TEST_F(CtrlsTokenizers, PortListsParseIntoRanges) {
  // The shipped lists are needed for the aliases: smtp must give 25, http 80 and https 443.
  install_shipped();
  ITokenizer* tcp = open(ctrls_tokenizer::tcp_ports);
  const parse_case cases[] = {
      {"80, 110 - 120 ,SMTP", false, false, true, {{80, 80}, {110, 120}, {25, 25}}, kNone, 14},
      {"80,110-120,smtp", false, false, true, {{80, 80}, {110, 120}, {25, 25}}, kNone, 10},
      {"HTTP-https", false, false, true, {{80, 443}}, kNone, 4},
      {"80,", false, false, true, {{80, 80}}, kNone, 2},
      {"80-", false, false, false, {}, kMissing, 2},
      {"80,90-", false, false, false, {{80, 80}}, kMissing, 5},
      {"80-", true, false, true, {}, kNone, 2},
      {"80-90", true, false, true, {}, kNone, 2},
      {",", false, false, false, {}, kMissing, 0},
      {"0", false, false, false, {}, kOutOfRange, 0},
      {"1", false, false, true, {{1, 1}}, kNone, 0},
      {"65535", false, false, true, {{65535, 65535}}, kNone, 0},
      {"70000", false, false, false, {}, kOutOfRange, 0},
      {"99999999999999999999999", false, false, false, {}, kOutOfRange, 0},
      {"80,80", false, false, false, {{80, 80}}, kDuplicate, 2},
      {"25,smtp", false, false, false, {{25, 25}}, kDuplicate, 2},
      {"80-80,80-80", false, false, false, {{80, 80}}, kRangeDuplicate, 8},
      {"80,80-80", false, false, false, {{80, 80}}, kRangeDuplicate, 5},
      {"80-90,85,90,80-85",
       false,
       false,
       true,
       {{80, 90}, {85, 85}, {90, 90}, {80, 85}},
       kNone,
       14},
      {"120-110", false, false, false, {}, kOrder, 3},
      {"1-2-3", false, false, false, {}, kNone, 3},
      {"", false, false, false, {}, kEmpty, 0},
      {"   ", false, false, false, {}, kEmpty, 0},
      {"", false, true, true, {}, kNone, 0},
      {"80,sm", true, false, true, {{80, 80}}, kNone, 2},
      {"10,20,x",
       false,
       false,
       false,
       {{10, 10}, {20, 20}},
       "Specified port alias not found: \"x\".",
       5},
      {"80\t", false, false, false, {}, "Specified port alias not found: \"80\t\".", 0},
  };
  for (const parse_case& c : cases) {
    SCOPED_TRACE(c.text);
    // No case expects -7, so a call that leaves the position unwritten is noticed.
    int error_pos = -7;
    // One tokenizer serves all cases, so each parse must also discard the ranges of the one before
    // it.
    EXPECT_EQ(tcp->ParsePortsEx(c.text, c.skip_last, c.allow_empty, &error_pos), c.parsed);
    EXPECT_EQ(ranges_of(tcp), c.ranges);
    std::vector<std::string> titles;
    // Compared with this case's message alone, so boxes() has to hand over only what appeared
    // since the previous call.
    const std::vector<std::string> shown = boxes(&titles);
    EXPECT_EQ(shown,
              c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    for (const std::string& title : titles) EXPECT_EQ(title, "Quellor Harbelt Firewall");
    EXPECT_EQ(error_pos, c.error_pos);
  }
  // The position pointer is optional.
  EXPECT_TRUE(tcp->ParsePortsEx("80", false, false, nullptr));
}

// An alias gives its listed number without the port limits: "IP" yields 0, though a typed "0" is
// refused in a port list. Aliases also work as the ends of a range, so bootps-bootpc becomes 67 to
// 68.
TEST_F(CtrlsTokenizers, ProtocolAliasesTakeTheListedNumber) {
  install_shipped();
  ITokenizer* protocols = open(ctrls_tokenizer::protocols);
  EXPECT_TRUE(protocols->ParsePorts("IP,tcp", false, false));
  EXPECT_EQ(ranges_of(protocols), (std::vector<range>{{0, 0}, {6, 6}}));
  EXPECT_TRUE(boxes().empty());
  ITokenizer* udp = open(ctrls_tokenizer::udp_ports);
  EXPECT_TRUE(udp->ParsePorts("domain,bootps-bootpc", false, false));
  EXPECT_EQ(ranges_of(udp), (std::vector<range>{{53, 53}, {67, 68}}));
}

// Covers the text made from a type and code, and the rows behind it. An unlisted type is written
// as "Type" and its number, negative ones included.
TEST_F(CtrlsTokenizers, IcmpTypesAndTexts) {
  install_shipped();
  ITokenizerICMP* icmp = export_of<open_icmp_tokenizer_fn>("OpenICMPTokenizer")();
  ASSERT_NE(icmp, nullptr);
  EXPECT_EQ(icmp->GetCount(), 12);
  // The size counts the terminator: 5 leaves room for "Echo" and 1 for an empty string. A size of
  // 0 or less must leave the buffer as it was.
  struct format_case {
    int size, type, code;
    const char* text;
  } const formats[] = {
      {64, 3, 1, "Destination Unreachable/1"},
      {64, 6, 0, "Type 6/0"},
      {64, 10, 255, "Router Solicitation/255"},
      {64, -1, -2, "Type -1/-2"},
      {5, 0, 0, "Echo"},
      {1, 8, 0, ""},
      {0, 8, 0, "untouched"},
      {-3, 8, 0, "untouched"},
  };
  for (const format_case& c : formats) {
    char buffer[64];
    // Filled beforehand so that a call which writes nothing can be recognised.
    std::strcpy(buffer, "untouched");
    icmp->FormatType(buffer, c.size, c.type, c.code);
    EXPECT_STREQ(buffer, c.text) << c.type << "/" << c.size;
  }
  // The ICMP type of each row in order; type 8 is row 4.
  const int types[] = {0, 3, 4, 5, 8, 10, 11, 12, 13, 14, 17, 18};
  for (int row = 0; row < 12; ++row) {
    int type = -1;
    char name[64] = {};
    icmp->GetEntry(row, name, sizeof name, &type);
    EXPECT_EQ(type, types[row]);
    EXPECT_GT(std::strlen(name), 0u);
  }
  // Eight bytes hold seven characters and the terminator, so the name is cut to "Destina".
  char name[8] = "x";
  int type = -1;
  // Either output may be left out: here the type pointer is null, and in the next call the name
  // buffer is.
  icmp->GetEntry(1, name, sizeof name, nullptr);
  EXPECT_STREQ(name, "Destina");
  icmp->GetEntry(2, nullptr, 0, &type);
  EXPECT_EQ(type, 4);
  std::strcpy(name, "x");
  type = -1;
  // The rows just outside 0 to 11 must leave both outputs unchanged, which is why they are given
  // known values first.
  for (int row : {-1, 12}) {
    icmp->GetEntry(row, name, sizeof name, &type);
    EXPECT_STREQ(name, "x");
    EXPECT_EQ(type, -1);
  }
  // Closed by hand, because TearDown handles only the tokenizers made by open.
  export_of<close_icmp_tokenizer_fn>("CloseICMPTokenizer")(icmp);
}

// The language is chosen at install, before the tokenizers are opened. It affects the fallback
// word for an unlisted type, the listed type names and the message box texts alike.
TEST_F(CtrlsTokenizers, TextsFollowTheMachinesLanguage) {
  install(kListFile, kProtocols, "DE");
  ITokenizerICMP* icmp = export_of<open_icmp_tokenizer_fn>("OpenICMPTokenizer")();
  char buffer[64];
  icmp->FormatType(buffer, sizeof buffer, 6, 0);
  EXPECT_STREQ(buffer, "Typ 6/0");
  icmp->FormatType(buffer, sizeof buffer, 0, 1);
  EXPECT_STREQ(buffer, "Echoantwort/1");
  export_of<close_icmp_tokenizer_fn>("CloseICMPTokenizer")(icmp);
  EXPECT_FALSE(open(ctrls_tokenizer::tcp_ports)->ParsePorts("0", false, false));
  EXPECT_EQ(boxes(), std::vector<std::string>{"Die Portnummer muss zwischen 1 und 65535 liegen."});
}

}  // namespace
}  // namespace ctrlstest
