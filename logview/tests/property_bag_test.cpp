// The property bag: the text written, reads by first occurrence, typed
// reads, lists, and the items it refuses to write.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include <string>
#include <vector>

#include "filters/property_bag.h"

namespace {

// Each element is built from a C string, so a test can pass an empty element, which put_list and
// get_list treat differently.
std::vector<_string> texts(std::initializer_list<const char*> items) {
  std::vector<_string> out;
  for (const char* item : items) out.emplace_back(item);
  return out;
}

// Copies the elements into std::string so that whole lists compare with == and gtest prints their
// text when they differ.
std::vector<std::string> plain(const std::vector<_string>& values) {
  std::vector<std::string> out;
  for (const _string& v : values) out.emplace_back(v.c_str());
  return out;
}

TEST(PropertyBag, WritesItemsInOrderWithoutReplacing) {
  property_bag bag;
  EXPECT_STREQ(bag.c_str(), "");
  EXPECT_TRUE(bag.put_int("Enable", 1));
  EXPECT_TRUE(bag.put_list("Values", texts({"80", "443"})));
  EXPECT_TRUE(bag.put_bool("B", false));
  EXPECT_TRUE(bag.put_real("R", 3));
  EXPECT_TRUE(bag.put_string("E", ""));
  EXPECT_TRUE(bag.put_int("Enable", -7));
  // Each put appends at the end, and list elements become items of their own, named with an
  // underscore and their index from 0. The second Enable therefore stands last, and get_int below
  // still gives 1, not -7, because a read takes the first occurrence.
  EXPECT_STREQ(bag.c_str(),
               "{Enable:=1}{Values_0:=80}{Values_1:=443}{B:=false}{R:=3.000000}{E:=}{Enable:=-7}");
  EXPECT_EQ(bag.get_int("Enable", 0), 1);
  EXPECT_FALSE(bag.put_string(nullptr, "x"));
  EXPECT_FALSE(bag.put_string("x", nullptr));
  // An empty list counts as success, unlike the null name and null value above, although it has no
  // element to write.
  EXPECT_TRUE(bag.put_list("Empty", {}));
  // The bag still holds items here, so the empty text afterwards shows that null clears it rather
  // than being ignored.
  bag.set_text(nullptr);
  EXPECT_STREQ(bag.get_text().c_str(), "");
}

struct read_case {
  const char* text;
  const char* name;
  // The default "<d>" occurs in no text below, which tells an absent item from one that is present
  // with an empty value.
  const char* expected;  // get_string with the default "<d>"
};

TEST(PropertyBag, ReadsTheFirstOccurrenceUpToTheNextBrace) {
  const read_case cases[] = {
      {"", "Enable", "<d>"},
      {"{Enable:=1}", "Enable", "1"},
      {"{Enable:=}", "Enable", ""},
      {"{Enable:=1", "Enable", "<d>"},            // no closing brace
      {"{N:=a}b}", "N", "a"},                      // a value ends at the first "}"
      {"{N:=1}{N:=2}", "N", "1"},
      {"{Value10:=5}", "Value1", "<d>"},           // the pattern holds ":="
      {"{A:=x{N:=inner}{N:=outer}", "N", "inner"},  // found inside another value
      {"junk{N:=v}junk", "N", "v"},
      {"{n:=lower}", "N", "<d>"},                  // names compare with case
  };
  for (const read_case& c : cases) {
    property_bag bag;
    bag.set_text(c.text);
    EXPECT_STREQ(bag.get_string(c.name, "<d>").c_str(), c.expected) << c.text;
  }
  property_bag bag;
  bag.set_text("{N:=v}");
  EXPECT_STREQ(bag.get_string(nullptr, "<d>").c_str(), "<d>");
  // N is present with the value "v", yet a null default gives an empty text: the default is looked
  // at even when the item exists.
  EXPECT_STREQ(bag.get_string("N", nullptr).c_str(), "");
}

TEST(PropertyBag, TypedReads) {
  // An absent or empty item gives the default, while any other text is converted, so "x" reads as
  // 0 and not 42. Only the exact text "true" reads as true; "1" and "True" give false, which the
  // default of true makes visible. Numbers skip leading blanks and stop at the first character
  // that does not fit, so "  -12abc" gives -12.
  struct typed_case {
    const char* text;
    int32_t as_int;    // default 42
    bool as_bool;      // default true
    double as_real;    // default 9.5
  };
  const typed_case cases[] = {
      {"", 42, true, 9.5},
      {"{V:=}", 42, true, 9.5},
      {"{V:=1}", 1, false, 1.0},
      {"{V:=x}", 0, false, 0.0},
      {"{V:=true}", 0, true, 0.0},
      {"{V:=True}", 0, false, 0.0},
      {"{V:=  -12abc}", -12, false, -12.0},
      {"{V:=2.500000}", 2, false, 2.5},
  };
  for (const typed_case& c : cases) {
    property_bag bag;
    bag.set_text(c.text);
    EXPECT_EQ(bag.get_int("V", 42), c.as_int) << c.text;
    EXPECT_EQ(bag.get_bool("V", true), c.as_bool) << c.text;
    EXPECT_DOUBLE_EQ(bag.get_real("V", 9.5), c.as_real) << c.text;
  }
}

TEST(PropertyBag, ListsEndAtTheFirstAbsentOrEmptyElement) {
  property_bag bag;
  // The empty element is written under its own index but ends the reading, so "c" is stored as
  // Values_2 and does not come back.
  bag.put_list("Values", texts({"a", "", "c"}));
  EXPECT_STREQ(bag.c_str(), "{Values_0:=a}{Values_1:=}{Values_2:=c}");
  // The vector starts with an element because get_list appends to what the caller passes and does
  // not clear it.
  std::vector<_string> read = texts({"kept"});
  EXPECT_TRUE(bag.get_list("Values", read));
  EXPECT_EQ(plain(read), (std::vector<std::string>{"kept", "a"}));

  struct list_case {
    const char* text;
    std::vector<std::string> expected;
  };
  // Elements are looked up by name, one index after another, so their order in the text does not
  // matter: Values_1 before Values_0 still reads as a, b. A gap ends the list, and neither
  // Values_00 nor Values_10 is taken for a lower index.
  const list_case cases[] = {
      {"{Values_1:=b}", {}},
      {"{Values_0:=a}{Values_2:=c}", {"a"}},
      {"{Values_1:=b}{Values_0:=a}", {"a", "b"}},
      {"{Values_0:=a}{Values_0:=z}{Values_1:=b}", {"a", "b"}},
      {"{Values_00:=x}{Values_0:=a}", {"a"}},
      {"{X:={Values_0:=in}{Values_0:=out}{Values_1:=b", {"in"}},  // element 1 has no end
      {"{Values_0:=a}{Values_1:=b", {"a"}},
      {"{Values_0:=a}{Values_10:=j}{Values_1:=b}", {"a", "b"}},
  };
  for (const list_case& c : cases) {
    property_bag from;
    from.set_text(c.text);
    std::vector<_string> values;
    from.get_list("Values", values);
    EXPECT_EQ(plain(values), c.expected) << c.text;
  }
}

// Items that would not read back as written are refused whole: a "}" in
// a value lets the text forge items, a line break would reach the
// settings file, and a cut item would lose its end.
TEST(PropertyBag, RefusesItemsThatWouldNotReadBack) {
  // The limit applies to the value and not to the whole item: with the name N, the braces and ":="
  // add five characters, yet a value of max_item_text - 1 is accepted and one more character is
  // refused.
  const std::string longest(property_bag::max_item_text - 1, 'v');
  struct refused_case {
    std::string name;
    std::string value;
    bool accepted;
  };
  // A "{" is refused in a name but accepted in a value, since only "}" ends a value when it is
  // read.
  const refused_case cases[] = {
      {"N", "a}{Enable:=1", false}, {"N", "a\r\nb", false}, {"N", "a\nb", false},
      {"N{", "v", false},           {"N}", "v", false},     {"N:=", "v", false},
      {"N\r", "v", false},          {"N", "{x:=y", true},   {"N", longest, true},
      {"N", longest + "v", false},
  };
  for (const refused_case& c : cases) {
    property_bag bag;
    // With an item already in the bag, a refused put must leave exactly that text, with no part of
    // the new item behind it.
    bag.put_int("Enable", 0);
    EXPECT_EQ(bag.put_string(c.name.c_str(), c.value.c_str()), c.accepted) << c.name << c.value;
    if (!c.accepted) {
      EXPECT_STREQ(bag.c_str(), "{Enable:=0}");
    } else {
      EXPECT_STREQ(bag.get_string(c.name.c_str(), "<d>").c_str(), c.value.c_str());
    }
  }
}

TEST(PropertyBag, ListsLeaveRefusedElementsOutAndSaySo) {
  // Must come before put_list, so that the messages searched below are from this call.
  HbTestReset(HB_RESET_DEBUG_OUTPUT);
  property_bag bag;
  // A refused element uses up no index: "f" becomes Values_1, not Values_3, so no gap cuts the
  // list short when it is read. The call still returns true, and only the debug output tells of
  // the loss.
  EXPECT_TRUE(bag.put_list("Values", texts({"a", "b}c", "d\ne", "f"})));
  EXPECT_STREQ(bag.c_str(), "{Values_0:=a}{Values_1:=f}");
  const std::string traced = HbDebugOutput();
  EXPECT_NE(traced.find("[-] property_bag::put_list: element 'b}c' of Values left out"),
            std::string::npos)
      << traced;
  EXPECT_NE(traced.find("[-] property_bag::put_list: element 'd"), std::string::npos);
}

}  // namespace
