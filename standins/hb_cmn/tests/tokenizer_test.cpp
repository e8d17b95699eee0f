// hb_cmn's tokenizers as hb_log calls them: walks, names, port lists, the
// machine's list file and ICMP texts, each call in the call log.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cmn_library.h"
#include "hb_test.h"

namespace {

using cmntest::cmn_library;

// Checks the tokenizers through the module's exports: walking entries, looking up names and
// numbers, parsing port lists, reading the list file, ICMP texts and the call log. A test creates
// a tokenizer by kind, where 1 is tcp, 2 is udp and 3 is protocols, and releases it along with the
// lists that parse gave out. walk follows the handles from first through next until null and asks
// for each name by number, so entries that share a number come out with the same name.
std::vector<std::pair<uint32_t, std::string>> walk(cmn_tokenizer* t) {
  std::vector<std::pair<uint32_t, std::string>> out;
  for (cmn_token_entry e = t->first(); e; e = t->next(e)) {
    char name[250];
    t->name(t->number(e), name, sizeof name);
    out.emplace_back(t->number(e), name);
  }
  return out;
}

TEST(Tokenizers, WalkTheFixedEntriesOfEachKind) {
  cmn_library lib;
  ASSERT_NE(lib.create_tokenizer, nullptr);
  using entries = std::vector<std::pair<uint32_t, std::string>>;
  // Both order and content must match. 53 appears under kinds 1 and 2 because each kind has
  // entries of its own.
  const std::pair<int, entries> cases[] = {
      {1,
       {{21, "ftp"},
        {25, "smtp"},
        {53, "domain"},
        {80, "http"},
        {110, "pop3"},
        {143, "imap"},
        {443, "https"}}},
      {2,
       {{53, "domain"},
        {67, "bootps"},
        {68, "bootpc"},
        {123, "ntp"},
        {137, "netbios-ns"},
        {138, "netbios-dgm"}}},
      {3,
       {{1, "ICMP"}, {2, "IGMP"}, {6, "TCP"}, {17, "UDP"}, {47, "GRE"}, {50, "ESP"}, {51, "AH"}}},
  };
  for (const auto& [kind, expected] : cases) {
    cmn_tokenizer* t = lib.create_tokenizer(kind, 0);
    ASSERT_NE(t, nullptr) << kind;
    EXPECT_EQ(t->kind(), kind);
    EXPECT_EQ(walk(t), expected) << kind;
    // A handle the tokenizer did not give ends the walk.
    int foreign = 0;
    EXPECT_EQ(t->next(&foreign), nullptr);
    EXPECT_EQ(t->number(&foreign), 0u);
    EXPECT_EQ(t->release(), 0);
  }
  // 0 and 4 lie just outside the valid kinds 1 to 3 and give null.
  EXPECT_EQ(lib.create_tokenizer(0, 0), nullptr);
  EXPECT_EQ(lib.create_tokenizer(4, 1), nullptr);
}

TEST(Tokenizers, NamesWithAndWithoutAnEntryAreAlwaysTerminated) {
  cmn_library lib;
  ASSERT_NE(lib.create_tokenizer, nullptr);
  // The size includes the terminator, and the returned length is that of the text as cut: "https"
  // in 3 bytes gives "ht" and 2, and a size of 1 leaves just the terminator. A number without an
  // entry in the tokenizer's kind is written in digits, as 80 is for kind 2.
  const struct {
    int kind;
    uint32_t number;
    int size;
    const char* text;
    int length;
  } cases[] = {
      {1, 80, 250, "http", 4}, {1, 8080, 250, "8080", 4}, {2, 53, 250, "domain", 6},
      {2, 80, 250, "80", 2},   {3, 47, 250, "GRE", 3},    {3, 99, 250, "99", 2},
      {1, 443, 3, "ht", 2},    {1, 40000, 4, "400", 3},   {1, 80, 1, "", 0},
  };
  for (const auto& c : cases) {
    cmn_tokenizer* t = lib.create_tokenizer(c.kind, 0);
    char buffer[250];
    // Filled with x so that a missing terminator shows up in the string comparison.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(t->name(c.number, buffer, c.size), c.length) << c.number;
    EXPECT_STREQ(buffer, c.text);
    // Without a buffer or without room for the terminator, the answer is 0.
    EXPECT_EQ(t->name(c.number, nullptr, 10), 0);
    EXPECT_EQ(t->name(c.number, buffer, 0), 0);
    t->release();
  }
  cmn_tokenizer* t = lib.create_tokenizer(2, 0);
  // Lookup ignores case and stays within the kind: "http" is a tcp entry, so the udp tokenizer
  // answers -1.
  EXPECT_EQ(t->find("NETBIOS-NS"), 137);
  EXPECT_EQ(t->find("http"), -1);
  EXPECT_EQ(t->find(nullptr), -1);
  t->release();
}

TEST(Tokenizers, ParsePortLists) {
  cmn_library lib;
  ASSERT_NE(lib.create_tokenizer, nullptr);
  using ranges = std::vector<std::string>;
  // Names may contain hyphens, so "netbios-ns-netbios-dgm" has to split at its middle hyphen into
  // 137-138, while "netbios-dgm" alone is port 138. Spaces are ignored even inside a number, and
  // leading zeros are allowed in "00080". Refused are 0, numbers above 65535, backward ranges,
  // unknown names, and items or range ends left empty, as in "80," or "ftp-".
  const struct {
    int kind;
    const char* text;
    bool ok;
    ranges expected;
  } cases[] = {
      {1, "80", true, {"80"}},
      {1, "80, 443", true, {"80", "443"}},
      {1, "1000-2000,53", true, {"1000-2000", "53"}},
      {1, "HTTP,Smtp, ImAp", true, {"80", "25", "143"}},
      {1, "http-https", true, {"80-443"}},
      {1, " 1 0 2 4 - 2048 ", true, {"1024-2048"}},
      {1, "00080", true, {"80"}},
      {1, "1,65535", true, {"1", "65535"}},
      {2, "netbios-ns-netbios-dgm", true, {"137-138"}},
      {2, "netbios-dgm", true, {"138"}},
      {1, "0", false, {}},
      {1, "65536", false, {}},
      {1, "2000-1000", false, {}},
      {1, "", false, {}},
      {1, "   ", false, {}},
      {1, "nosuch", false, {}},
      {1, "80,,443", false, {}},
      {1, "80,", false, {}},
      {1, "ftp-", false, {}},
      {1, "-80", false, {}},
      {1, "123456", false, {}},
      {2, "http", false, {}},
  };
  for (const auto& c : cases) {
    cmn_tokenizer* t = lib.create_tokenizer(c.kind, 0);
    // Starts as a non-null pointer that must not be followed, so the null check after a refused
    // text passes only if parse itself stored null.
    cmn_range_list* list = reinterpret_cast<cmn_range_list*>(1);
    EXPECT_EQ(t->parse(&list, c.text, 0, 0), c.ok) << c.text;
    if (c.ok) {
      ASSERT_NE(list, nullptr) << c.text;
      EXPECT_EQ(cmntest::range_texts(list), c.expected) << c.text;
      // parse hands over the sole reference, so the caller's one release brings the count to zero.
      EXPECT_EQ(list->release(), 0);
    } else {
      EXPECT_EQ(list, nullptr) << c.text;
    }
    t->release();
  }
  cmn_tokenizer* t = lib.create_tokenizer(1, 0);
  // A null output pointer or a null text makes parse answer false.
  EXPECT_FALSE(t->parse(nullptr, "80", 0, 0));
  cmn_range_list* list = nullptr;
  EXPECT_FALSE(t->parse(&list, nullptr, 0, 0));
  t->release();
}

TEST(Tokenizers, TheMachinesListFileAddsEntries) {
  // Written before the tokenizers are created, since a table reads the file while it is being
  // built. For tcp, the lines for 8080, 80 and 8443 count. The others fail on the number (0,
  // 70000), on a name without a letter (8181), on a space in the name, on the unknown kind icmp,
  // or on length.
  ASSERT_TRUE(hbtest::write_file(hbtest::root_dir() + "/hb_cmn.lst",
                                 "tcp,8080,http-alt\n"
                                 "udp,5353,mdns\r\n"
                                 "proto,89,OSPF\n"
                                 "tcp,80,web\n"
                                 "a line that is no entry\n"
                                 "tcp,0,zero\n"
                                 "tcp,70000,big\n"
                                 "tcp,81,8181\n"
                                 "tcp,82,two words\n"
                                 "icmp,1,ping\n"
                                 "tcp,83," +
                                     std::string(5000, 'x') +
                                     "\n"
                                     "tcp,8443,https-alt"));
  cmn_library lib;
  ASSERT_NE(lib.create_tokenizer, nullptr);
  cmn_tokenizer* tcp = lib.create_tokenizer(1, 0);
  auto entries = walk(tcp);
  // Seven fixed tcp entries and three accepted lines, which follow at indexes 7 to 9 in file
  // order.
  ASSERT_EQ(entries.size(), 10u);
  EXPECT_EQ(entries[7], std::make_pair(8080u, std::string("http-alt")));
  // The first entry of a number names it; a later one still parses.
  EXPECT_EQ(entries[8], std::make_pair(80u, std::string("http")));
  // A line too long is passed over; the last line needs no line end.
  EXPECT_EQ(entries[9], std::make_pair(8443u, std::string("https-alt")));
  cmn_range_list* list = nullptr;
  ASSERT_TRUE(tcp->parse(&list, "WEB, http-alt", 0, 0));
  EXPECT_EQ(cmntest::range_texts(list), (std::vector<std::string>{"80", "8080"}));
  list->release();
  tcp->release();
  cmn_tokenizer* udp = lib.create_tokenizer(2, 0);
  // File entries come after the fixed ones, so the added one is last. Its line ends in CR LF, and
  // the name must come out without the carriage return.
  EXPECT_EQ(walk(udp).back(), std::make_pair(5353u, std::string("mdns")));
  udp->release();
  cmn_tokenizer* proto = lib.create_tokenizer(3, 0);
  EXPECT_EQ(walk(proto).back(), std::make_pair(89u, std::string("OSPF")));
  proto->release();
}

TEST(Tokenizers, IcmpTexts) {
  cmn_library lib;
  ASSERT_NE(lib.create_tokenizer_icmp, nullptr);
  cmn_icmp_tokenizer* icmp = lib.create_tokenizer_icmp();
  ASSERT_NE(icmp, nullptr);
  // The text is the type's name, a slash and the code; a type without a name becomes "Type" and
  // its number. Cutting works as for ports: size 5 leaves "Echo", size 4 leaves "Typ".
  const struct {
    int type, code, size;
    const char* text;
  } cases[] = {
      {8, 0, 250, "Echo Request/0"},
      {0, 0, 250, "Echo Reply/0"},
      {3, 13, 250, "Destination Unreachable/13"},
      {11, 1, 250, "Time Exceeded/1"},
      {5, 1, 250, "Type 5/1"},
      {8, 0, 5, "Echo"},
      {200, 7, 4, "Typ"},
  };
  for (const auto& c : cases) {
    char text[250];
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(icmp->name(text, c.size, c.type, c.code), static_cast<int>(std::strlen(c.text)));
    EXPECT_STREQ(text, c.text);
  }
  char name[32];
  EXPECT_EQ(icmp->type_name(3, name, sizeof name), 23);
  EXPECT_STREQ(name, "Destination Unreachable");
  // type_name has no numeric fallback as name does: a type it does not know gives 0.
  EXPECT_EQ(icmp->type_name(4, name, sizeof name), 0);
  EXPECT_EQ(icmp->find_type("echo request"), 8);
  // "Redirect" is the usual name of type 5, but it is not in the table, which fits "Type 5/1"
  // above.
  EXPECT_EQ(icmp->find_type("Redirect"), -1);
  EXPECT_EQ(icmp->add_ref(), 2);
  EXPECT_EQ(icmp->release(), 1);
  EXPECT_EQ(icmp->release(), 0);
}

TEST(Tokenizers, EveryCallIsWrittenToTheCallLog) {
  cmn_library lib;
  ASSERT_NE(lib.create_tokenizer, nullptr);
  // Cleared before the tokenizer is created, so the create call is the first line expected.
  cmntest::clear_log();
  cmn_tokenizer* t = lib.create_tokenizer(1, 0);
  char name[250];
  t->name(80, name, sizeof name);
  cmn_range_list* list = nullptr;
  ASSERT_TRUE(t->parse(&list, "80, 443", 0, 0));
  list->release();
  // list still holds the pointer released above. parse uses the argument for output alone, so the
  // old value is overwritten and not released again.
  t->parse(&list, "bad", 0, 0);
  ASSERT_TRUE(t->parse(&list, "21", 0, 0));
  list->release();
  t->release();
  cmn_icmp_tokenizer* icmp = lib.create_tokenizer_icmp();
  icmp->name(name, sizeof name, 8, 0);
  icmp->release();
  // The number after the arrow is the count of ranges, or -1 for a refused text. The number after
  // "range_list release" is also the list's range count, not what remains of its reference count.
  EXPECT_EQ(cmntest::log_lines(), (std::vector<std::string>{
                                      "create_tokenizer 1 0",
                                      "tcp name 80 250",
                                      "tcp parse \"80, 443\" -> 2",
                                      "range_list release 2",
                                      "tcp parse \"bad\" -> -1",
                                      "tcp parse \"21\" -> 1",
                                      "range_list release 1",
                                      "tcp release",
                                      "create_tokenizer_icmp",
                                      "icmp name 8 0 250",
                                      "icmp release",
                                  }));
}

}  // namespace
