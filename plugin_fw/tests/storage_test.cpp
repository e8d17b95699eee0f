// The in-memory settings storage: paths, names, flags, cursors, removal,
// the value buffer, and handles it did not give out or no longer holds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plugin_fw/storage/rule_storage_mem.h"

namespace {

using section = rule_storage::section;
using cursor = rule_storage::cursor;

// Lets the tests see the names a section holds, with their spelling.
class storage : public rule_storage_mem {
 public:
  // Only the top level's list is walked, so names inside subsections do not appear; an empty list
  // gives an empty vector.
  std::vector<std::string> top_names() const {
    std::vector<std::string> names;
    for (auto* n = top_.names.first(); n; n = entry_names::next(n)) names.push_back(n->value->name);
    return names;
  }
};

// ASSERT_EQ leaves only this helper when it fails, so the calling test still runs on. The size
// passed excludes the terminating zero: "first" is stored as 5 bytes.
void put(rule_storage& s, const char* path, const std::string& text, unsigned flags = 512,
         section at = nullptr) {
  ASSERT_EQ(s.set_value(path, at, text.data(), static_cast<unsigned>(text.size()), flags), 1);
}

// The value a path names, or "<none>".
std::string read(rule_storage& s, const char* path, section at = nullptr) {
  unsigned length = 0;
  if (!s.get_value(path, at, nullptr, 0, &length, 256, nullptr)) return "<none>";
  std::string text(length, '\0');
  unsigned got = 0;
  EXPECT_EQ(s.get_value(path, at, text.data(), length, &got, 256, nullptr), 1);
  EXPECT_EQ(got, length);
  return text;
}

// Every value of one name, read with a cursor from -1.
std::vector<std::string> read_all(rule_storage& s, const char* path, section at = nullptr) {
  // Flag 4 makes each call step the position to the next entry of the name, and the first 0 answer
  // ends the loop. A value longer than the 64-byte buffer would come back cut, so the texts read
  // here must be short.
  std::vector<std::string> values;
  cursor position = -1;
  char buffer[64];
  unsigned got = 0;
  while (s.get_value(path, at, buffer, sizeof buffer, &got, 4, &position))
    values.emplace_back(buffer, got);
  return values;
}

TEST(StorageValues, FlagsDecideBetweenReplacingAndAddingEntries) {
  struct flag_case {
    unsigned flags;
    std::vector<std::string> expected;
  };
  // 517 is 512 + 5 and still adds an entry, so the 5 part decides; 512 alone and 0 both overwrite
  // the entry that is there.
  const flag_case cases[] = {
      {512, {"second"}},
      {0, {"second"}},
      {5, {"first", "second"}},
      {517, {"first", "second"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    // A new storage for each case keeps one case's entries out of the next one's list.
    storage s;
    put(s, "Port", "first", c.flags);
    put(s, "Port", "second", c.flags);
    EXPECT_EQ(read_all(s, "Port"), c.expected);
  }
}

TEST(StorageValues, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  storage s;
  put(s, "Port", "1");
  put(s, "PORT", "2");
  EXPECT_EQ(read(s, "port"), "2");
  // One name is left: the write through "PORT" landed in the existing "Port" entry and did not
  // respell it.
  EXPECT_EQ(s.top_names(), std::vector<std::string>{"Port"});
}

TEST(StorageValues, BothSeparatorsWalkTheSameSections) {
  storage s;
  section b = nullptr;
  // 513 is 512 + 1; the 1 creates both "a" and "b" on the way down. The later opens with 256 must
  // find these sections, not make new ones.
  ASSERT_EQ(s.open_section("a/b", nullptr, &b, 513, nullptr), 1);
  ASSERT_NE(b, nullptr);
  section a = nullptr;
  ASSERT_EQ(s.open_section("A", nullptr, &a, 256, nullptr), 1);
  section again = nullptr;
  ASSERT_EQ(s.open_section("b", a, &again, 256, nullptr), 1);
  // The same handle has to come back whether the section is reached by the whole path or from its
  // parent.
  EXPECT_EQ(again, b);
  put(s, "a\\b\\value", "x");
  EXPECT_EQ(read(s, "value", b), "x");
  EXPECT_EQ(read(s, "a/B/VALUE"), "x");
  EXPECT_EQ(read(s, "a/missing"), "<none>");
  // A path through a value names nothing.
  EXPECT_EQ(read(s, "a/b/value/deeper"), "<none>");
  // Starts as a real handle, so the null afterwards shows that a failed open clears the output.
  section none = b;
  EXPECT_EQ(s.open_section("a/b/value", nullptr, &none, 256, nullptr), 0);
  EXPECT_EQ(none, nullptr);
}

TEST(StorageValues, GetValueSizes) {
  storage s;
  put(s, "v", "abcdef");
  put(s, "empty", "");
  // The reported number depends on the size: with size 0 it is the whole length, otherwise the
  // number of bytes copied. For "v" that is 6 with size 0 but 3 with size 3, so a cut value cannot
  // be told from a short one by this number.
  struct size_case {
    const char* name;
    unsigned size;
    bool with_buffer;
    unsigned reported;
    std::string copied;
  };
  const size_case cases[] = {
      {"v", 0, false, 6, ""},    // the length only
      {"v", 0, true, 6, ""},     // size 0 never copies, whatever the buffer
      {"v", 3, true, 3, "abc"},  // cut to the size
      {"v", 20, true, 6, "abcdef"}, {"empty", 0, false, 0, ""}, {"empty", 8, true, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.size));
    char buffer[32];
    std::memset(buffer, '#', sizeof buffer);
    unsigned reported = 99;
    ASSERT_EQ(s.get_value(c.name, nullptr, c.with_buffer ? buffer : nullptr, c.size, &reported, 256,
                          nullptr),
              1);
    EXPECT_EQ(reported, c.reported);
    EXPECT_EQ(std::string(buffer, c.copied.size()), c.copied);
    // The byte just after the copied ones must still be the fill character, which shows that no
    // terminating zero is added. For size 3 that is buffer[3], right after "abc".
    EXPECT_EQ(buffer[c.copied.size()], '#');
  }
}

TEST(StorageValues, MissingValueIsCreatedOnlyWithTheCreateFlag) {
  storage s;
  // The starting 9 makes sure that the 0 checked below was written by the creating call.
  unsigned length = 9;
  EXPECT_EQ(s.get_value("x", nullptr, nullptr, 0, &length, 256, nullptr), 0);
  EXPECT_EQ(s.get_value("x", nullptr, nullptr, 0, &length, 1, nullptr), 1);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(read(s, "x"), "");
}

TEST(StorageValues, NullDataWritesZeros) {
  storage s;
  ASSERT_EQ(s.set_value("z", nullptr, nullptr, 3, 512), 1);
  // Built with a count because a plain literal of zeros would convert to an empty string.
  EXPECT_EQ(read(s, "z"), std::string(3, '\0'));
}

TEST(StorageBuffer, GrowsToTwiceWhatIsNeededAndKeepsOldBytes) {
  storage s;
  put(s, "a", "0123456789");
  EXPECT_EQ(s.capacity, 20u);
  EXPECT_EQ(s.used, 10u);
  put(s, "a", "abcdefghij");
  // The replacing write goes after the old bytes, not over them, so used grows to 20. The capacity
  // doubles that to 40, although 20 bytes would just have fitted into the old 20.
  EXPECT_EQ(s.capacity, 40u);
  EXPECT_EQ(s.used, 20u);
  EXPECT_EQ(read(s, "a"), "abcdefghij");
}

TEST(StorageBuffer, SizeThatWouldWrapIsRefusedAndChangesNothing) {
  storage s;
  put(s, "a", "0123456789");
  // 0xFFFFFFFF - 5 is 4294967290; with the 10 bytes in use the sum is 4294967300, which wraps to 4
  // in 32 bits. A check on the wrapped sum would find room in the buffer.
  EXPECT_EQ(s.set_value("a", nullptr, nullptr, 0xFFFFFFFFu - 5, 512), 0);
  // A new name must be refused before it is entered, or the read of "b" below would find an empty
  // value.
  EXPECT_EQ(s.set_value("b", nullptr, nullptr, 0xFFFFFFFFu - 5, 512), 0);
  EXPECT_EQ(read(s, "a"), "0123456789");
  EXPECT_EQ(read(s, "b"), "<none>");
  EXPECT_EQ(s.used, 10u);
}

TEST(StorageCursors, EnumerateSectionsAndValuesThenEnd) {
  storage s;
  for (const char* text : {"one", "two", "three"}) {
    section child = nullptr;
    // 517 is 512 + 4 + 1 and adds another "Addr" section each time. With 513 the loop would keep
    // reopening the first one and overwriting its "v".
    ASSERT_EQ(s.open_section("Addr", nullptr, &child, 517, nullptr), 1);
    put(s, "v", text, 512, child);
  }
  std::vector<std::string> seen;
  cursor position = -1;
  section child = nullptr;
  // 260 is 256 + 4, so each call steps to the next "Addr" section. The call after the last one
  // answers 0 and also zeroes both the position and the section, as checked below.
  while (s.open_section("Addr", nullptr, &child, 260, &position))
    seen.push_back(read(s, "v", child));
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(position, 0);
  EXPECT_EQ(child, nullptr);
}

TEST(StorageCursors, CursorWithoutEnumerationStaysOnItsEntry) {
  storage s;
  put(s, "p", "a", 5);
  put(s, "p", "b", 5);
  cursor position = -1;
  char c = 0;
  // Without the 4 a position of -1 gives the first entry, and the position handed back gives that
  // entry again. The second entry "b" is there so that an unwanted step would show.
  ASSERT_EQ(s.get_value("p", nullptr, &c, 1, nullptr, 256, &position), 1);
  EXPECT_EQ(c, 'a');
  ASSERT_EQ(s.get_value("p", nullptr, &c, 1, nullptr, 256, &position), 1);
  EXPECT_EQ(c, 'a');
}

TEST(StorageCursors, CursorsOfGoneEntriesOrOtherNamesAnswerZero) {
  storage s;
  put(s, "p", "a", 5);
  put(s, "p", "b", 5);
  put(s, "q", "c", 5);
  cursor of_q = -1;
  char c = 0;
  ASSERT_EQ(s.get_value("q", nullptr, &c, 1, nullptr, 4, &of_q), 1);
  cursor of_p = -1;
  ASSERT_EQ(s.get_value("p", nullptr, &c, 1, nullptr, 4, &of_p), 1);
  ASSERT_NE(of_p, 0);
  // get_value may write to the position it is given, so a copy goes to the wrong name and of_p
  // stays intact for the check after the removal.
  cursor foreign = of_p;
  EXPECT_EQ(s.get_value("q", nullptr, &c, 1, nullptr, 4, &foreign), 0);
  // The entry the cursor names goes away with its name.
  ASSERT_EQ(s.delete_value("P", nullptr), 1);
  // The new entry has the same name as the removed one, so a cursor checked only by name would
  // wrongly match it.
  put(s, "p", "new", 5);
  EXPECT_EQ(s.get_value("p", nullptr, &c, 1, nullptr, 4, &of_p), 0);
  cursor made_up = 0x12345678;
  EXPECT_EQ(s.get_value("p", nullptr, &c, 1, nullptr, 4, &made_up), 0);
}

TEST(StorageHandles, StaleForeignValueAndMadeUpHandlesAnswerZero) {
  storage s;
  storage other;
  section gone = nullptr;
  ASSERT_EQ(s.open_section("gone", nullptr, &gone, 513, nullptr), 1);
  ASSERT_EQ(s.delete_value("gone", nullptr), 1);
  section elsewhere = nullptr;
  ASSERT_EQ(other.open_section("x", nullptr, &elsewhere, 513, nullptr), 1);
  // A value's position is the one handle of a value the storage hands out.
  put(s, "value", "v", 5);
  cursor value_position = -1;
  ASSERT_EQ(s.get_value("value", nullptr, nullptr, 0, nullptr, 256, &value_position), 1);
  // Four ways to be wrong: a section already deleted, a live one of another storage, a handle of
  // this storage that names a value, and a number never handed out.
  const section handles[] = {gone, elsewhere, reinterpret_cast<section>(value_position),
                             reinterpret_cast<section>(0x5A5A5A5A)};
  for (section h : handles) {
    SCOPED_TRACE(reinterpret_cast<uintptr_t>(h));
    // Its own address serves as a start value that is not null, so the null below must come from
    // the call.
    section out = &out;
    EXPECT_EQ(s.open_section("a", h, &out, 513, nullptr), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(s.delete_section(h, 0), 0);
    // Flag 1 would create a missing value, but a bad handle has to be refused before anything is
    // created.
    EXPECT_EQ(s.get_value("a", h, nullptr, 0, nullptr, 1, nullptr), 0);
    EXPECT_EQ(s.set_value("a", h, "x", 1, 512), 0);
    EXPECT_EQ(s.delete_value("a", h), 0);
  }
  // Section 0 stays the top level.
  EXPECT_EQ(s.delete_section(nullptr, 1), 1);
  EXPECT_EQ(read(s, "value"), "<none>");
}

TEST(StorageRemoval, DeleteSectionKinds) {
  struct removal_case {
    unsigned what;
    std::vector<std::string> left;
  };
  // The kind is a number, not a set of bits: 5 contains the 1 bit, yet it empties the section just
  // as 3, 4 and 0 do.
  const removal_case cases[] = {
      {1, {"mixed", "sub"}},  // values go, subsections stay
      {2, {"mixed", "v"}},    // subsections go, values stay
      {3, {}},
      {4, {}},
      {5, {}},
      {0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    storage s;
    section holder = nullptr;
    ASSERT_EQ(s.open_section("holder", nullptr, &holder, 513, nullptr), 1);
    put(s, "v", "1", 512, holder);
    section sub = nullptr;
    ASSERT_EQ(s.open_section("sub", holder, &sub, 513, nullptr), 1);
    // One name holding a value and a subsection keeps what stays of it.
    put(s, "mixed", "2", 5, holder);
    section mixed = nullptr;
    ASSERT_EQ(s.open_section("mixed", holder, &mixed, 517, nullptr), 1);
    ASSERT_EQ(s.delete_section(holder, c.what), 1);
    std::vector<std::string> left;
    // The names are probed in the order the expected lists use, and with 256, so that the probing
    // itself creates nothing.
    for (const char* name : {"mixed", "sub", "v"}) {
      unsigned length = 0;
      section probe = nullptr;
      if (s.get_value(name, holder, nullptr, 0, &length, 256, nullptr) ||
          s.open_section(name, holder, &probe, 256, nullptr))
        left.push_back(name);
    }
    EXPECT_EQ(left, c.left);
    const bool sub_kept = c.what == 1;
    // Only kind 1 leaves "sub" in place; after the others its handle is stale, and a write through
    // it must answer 0.
    EXPECT_EQ(s.set_value("x", sub, "1", 1, 512), sub_kept ? 1 : 0);
  }
}

TEST(StorageRemoval, DeleteValueOfAnAbsentNameSucceeds) {
  storage s;
  EXPECT_EQ(s.delete_value("nothing", nullptr), 1);
}

TEST(StorageLifetime, ReleaseToZeroDeletesTheStorage) {
  // Allocated with new because the last release deletes the object; the count starts at 1, so one
  // add_ref gives 2, and s must not be used after the 0.
  auto* s = new rule_storage_mem;
  section sub = nullptr;
  ASSERT_EQ(s->open_section("a/b/c", nullptr, &sub, 513, nullptr), 1);
  put(*s, "v", "x", 512, sub);
  EXPECT_EQ(s->add_ref(), 2);
  EXPECT_EQ(s->release(), 1);
  EXPECT_EQ(s->release(), 0);
}

}  // namespace
