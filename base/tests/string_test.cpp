// The byte string, the growable pointer arrays and the terminating printf.
#include <gtest/gtest.h>

#include <cstring>

#include <windows.h>

#include "base/string.h"

TEST(PtrT, ConstructionRoundsCountUpToHundreds) {
  struct row { int32_t count, capacity; };
  for (row r : {row{0, 0}, row{1, 100}, row{100, 100}, row{150, 200}}) {
    _ptr_t<unsigned char> p(r.count);
    EXPECT_EQ(p.size, r.count);
    EXPECT_EQ(p.capacity, r.capacity);
    EXPECT_EQ(p.data == nullptr, r.count == 0);
  }
}

TEST(PtrT, SetLengthKeepsElementsAndRoundsToStep) {
  _ptr_t<char> p;
  std::memcpy(p.set_length(3, 8), "abc", 3);
  EXPECT_EQ(p.capacity, 8);
  p.set_length(5, 8);  // below capacity: only the length moves
  EXPECT_EQ(p.capacity, 8);
  EXPECT_EQ(p.size, 5);
  p.set_length(8, 8);  // reaching capacity takes a new block
  EXPECT_EQ(p.capacity, 8);
  p.set_length(21, 10);
  EXPECT_EQ(p.capacity, 30);
  EXPECT_EQ(p.size, 21);
  EXPECT_EQ(std::memcmp(p.data, "abc", 3), 0);
  p.clear();
  EXPECT_EQ(p.data, nullptr);
  EXPECT_EQ(p.capacity, 0);
  EXPECT_EQ(p.size, 0);
}

TEST(PtrT, ExtendZeroesAddedBytesAndNeverShrinks) {
  _ptr_t<unsigned char> p(4);
  std::memcpy(p.data, "\x01\x02\x03\x04", 4);
  p.extend(10);
  ASSERT_EQ(p.size, 10);
  EXPECT_EQ(std::memcmp(p.data, "\x01\x02\x03\x04\0\0\0\0\0\0", 10), 0);
  p.extend(3);
  EXPECT_EQ(p.size, 10);
  // Growth past the block goes in steps of 100 and keeps the bytes.
  p.extend(101);
  EXPECT_EQ(p.capacity, 200);
  EXPECT_EQ(p.data[3], 4);
  EXPECT_EQ(p.data[100], 0);
}

TEST(String, ConstructionFields) {
  _string def, null_text(nullptr), empty(""), abc("abc");
  EXPECT_EQ(def.data, nullptr);
  EXPECT_EQ(null_text.data, nullptr);
  EXPECT_EQ(null_text.capacity, 0);
  ASSERT_NE(empty.data, nullptr);
  EXPECT_EQ(empty.capacity, 50);
  EXPECT_EQ(empty.size, 1);
  EXPECT_EQ(abc.size, 4);
  EXPECT_EQ(abc.capacity, 50);
  for (const _string* s : {&def, &null_text, &empty}) EXPECT_EQ(s->length(), 0);
  EXPECT_EQ(abc.length(), 3);
  _string long_text(std::string(50, 'x').c_str());  // 51 bytes with the NUL
  EXPECT_EQ(long_text.capacity, 100);
}

TEST(String, CopyTakesTheTextNotThePointer) {
  _string a("hello");
  a.size = 99;  // the copy reads the text, not the length field
  _string b(a);
  EXPECT_NE(a.data, b.data);
  EXPECT_STREQ(b.data, "hello");
  EXPECT_EQ(b.size, 6);
  _string none;
  _string c(none);
  EXPECT_EQ(c.data, nullptr);
}

TEST(String, AssignTakesSizeMinusOneBytes) {
  _string s("old");
  EXPECT_STREQ(s.assign("abcdef", 4), "abc");
  EXPECT_EQ(s.size, 4);
  EXPECT_EQ(s.capacity, 50);
  s.assign("abcdef", -1);
  EXPECT_EQ(s.size, 7);
  EXPECT_EQ(s.assign(nullptr, -1), nullptr);
  EXPECT_EQ(s.data, nullptr);
  EXPECT_EQ(s.size, 0);
  // A string's own text may be assigned to it.
  s.assign("self text");
  s.assign(s.data + 5);
  EXPECT_STREQ(s.c_str(), "text");
}

TEST(String, AppendGrowsInFifties) {
  _string s;
  s.append("ab");
  EXPECT_STREQ(s.data, "ab");
  EXPECT_EQ(s.size, 3);  // needed = count + 1
  EXPECT_EQ(s.capacity, 50);
  s.append("xyz", 5);  // padded with two NULs
  EXPECT_EQ(s.length(), 5);
  EXPECT_EQ(s.size, 8);
  EXPECT_EQ(std::memcmp(s.data, "abxyz\0\0\0", 8), 0);

  _string t;
  std::string expect;
  for (int i = 0; i < 30; ++i) {
    t.append("0123456789");
    expect += "0123456789";
  }
  EXPECT_STREQ(t.data, expect.c_str());
  EXPECT_EQ(t.capacity, 350);  // 301 rounded up to 50
  EXPECT_EQ(t.size, 301);
}

TEST(SnprintfZ, CutsAndTerminates) {
  char buf[16];
  std::memset(buf, 'Z', sizeof buf);
  EXPECT_EQ(snprintf_z(buf, 8, "%s", "123456789"), -1);
  EXPECT_STREQ(buf, "1234567");
  EXPECT_EQ(snprintf_z(buf, sizeof buf, "%d-%s", 42, "x"), 4);
  EXPECT_STREQ(buf, "42-x");
  EXPECT_EQ(snprintf_z(nullptr, 8, "x"), 0);
  buf[0] = 'Q';
  EXPECT_EQ(snprintf_z(buf, 0, "x"), 0);
  EXPECT_EQ(buf[0], 'Q');
}

TEST(String, LoadStringReadsLongTextsWhole) {
  HINSTANCE self = GetModuleHandleA(nullptr);
  struct row {
    UINT id;
    int32_t length, capacity;
  };
  // Up to 253 bytes the first 256-byte read is complete (steps of 50);
  // longer texts are read again in the string's own block (steps of 100).
  for (row r : {row{1, 10, 50}, row{2, 253, 300}, row{3, 254, 600}, row{4, 300, 600}, row{5, 600, 800},
                row{99, 0, 50}}) {
    _string s("previous");
    s.load_string(r.id, self);
    ASSERT_NE(s.data, nullptr) << r.id;
    EXPECT_EQ(s.length(), r.length) << r.id;
    EXPECT_EQ(s.size, r.length + 1) << r.id;
    EXPECT_EQ(s.capacity, r.capacity) << r.id;
  }
  _string s;
  s.load_string(4, self);
  EXPECT_EQ(std::string(s.data, 36), "0123456789abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(s.data[299], 'b');  // 300 = 8 * 36 + 12: ends in "...0123456789ab"
}
