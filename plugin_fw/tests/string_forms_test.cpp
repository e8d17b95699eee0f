// The storage forms of texts and text lists: on a stream, in a file, and
// the look-ups of text lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hb_test.h"
#include "plugin_fw/storage/string_forms.h"
#include "plugin_fw/util/framework_paths.h"

namespace {

std::vector<unsigned char> bytes_of(const std::string& text) {
  return std::vector<unsigned char>(text.begin(), text.end());
}

// The four bytes are in the machine's own order, so u32(1) is 01 00 00 00 on a little-endian
// machine.
std::string u32(uint32_t value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

TEST(StringForms, ATextOnAStream) {
  // The stored length leaves out the terminating zero that follows the text: "rule list" has
  // length 9 but 10 bytes after it. An empty text is the length alone, with no zero behind it.
  const struct {
    const char* text;
    std::string stored;
  } cases[] = {
      {"", u32(0)},
      {"a", u32(1) + std::string("a\0", 2)},
      {"rule list", u32(9) + std::string("rule list\0", 10)},
  };
  for (const auto& c : cases) {
    memory_stream stream;
    write_string(stream, CString(c.text));
    EXPECT_EQ(stream.bytes, bytes_of(c.stored)) << c.text;
    CString back("old");
    EXPECT_TRUE(read_string(stream, back));
    EXPECT_STREQ(back, c.text);
    // Checks that the reader also takes the terminating zero; otherwise the next text would start
    // one byte early.
    EXPECT_EQ(stream.read_at, stream.bytes.size());
  }
  // Streams that end early: no length, a text cut short, a length no data
  // backs up.
  for (const std::string& broken : {std::string("\x05\0", 2), u32(5) + "abc", u32(0xFFFFFFF0u) + "abc",
                                    u32(0xFFFFFFFFu)}) {
    // The length 0xFFFFFFFF becomes 0 when one is added for the terminating zero, so a reader that
    // adds first would see nothing left to read.
    memory_stream stream;
    stream.bytes = bytes_of(broken);
    CString back("old");
    EXPECT_FALSE(read_string(stream, back));
    EXPECT_STREQ(back, "");
  }
}

TEST(StringForms, ATextListOnAStream) {
  const std::vector<std::vector<const char*>> cases = {{}, {"one"}, {"one", "", "three"}};
  for (const auto& texts : cases) {
    CStringArray array;
    for (const char* t : texts) array.Add(t);
    memory_stream stream;
    write_string_array(stream, array);
    CStringArray back;
    // An old entry shows whether reading replaces the list or adds to it.
    back.Add("old");
    EXPECT_TRUE(read_string_array(stream, back));
    ASSERT_EQ(back.GetSize(), static_cast<INT_PTR>(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_STREQ(back[static_cast<INT_PTR>(i)], texts[i]);
  }
  memory_stream cut;
  // The count promises 3 texts: "a" is whole, the second claims 2 bytes but has only "b", and the
  // third is absent.
  cut.bytes = bytes_of(u32(3) + u32(1) + std::string("a\0", 2) + u32(2) + "b");
  CStringArray back;
  EXPECT_FALSE(read_string_array(cut, back));
  ASSERT_EQ(back.GetSize(), 1);  // what came whole stays
  EXPECT_STREQ(back[0], "a");
}

TEST(StringForms, EightRawBytes) {
  const unsigned char value[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  memory_stream stream;
  write_8_bytes(stream, value);
  EXPECT_EQ(stream.bytes, std::vector<unsigned char>(value, value + 8));
  unsigned char back[8] = {};
  EXPECT_TRUE(read_8_bytes(stream, back));
  EXPECT_EQ(std::memcmp(back, value, 8), 0);
  EXPECT_FALSE(read_8_bytes(stream, back));  // the stream has ended
}

TEST(StringForms, ATextInAFile) {
  const std::string path = hbtest::make_temp_dir("forms") + "/texts.bin";
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  for (const char* text : {"first", "", "third text"}) write_string_to_file(file, text);
  // The length claims 50 bytes where only 5 follow, so this record must fail after the three good
  // ones.
  const std::string broken = u32(50) + "short";
  DWORD written = 0;
  WriteFile(file, broken.data(), static_cast<DWORD>(broken.size()), &written, nullptr);
  // Reading uses the same handle, whose position is at the end after the writes.
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  const struct {
    bool read;
    const char* text;
  } cases[] = {{true, "first"}, {true, ""}, {true, "third text"}, {false, ""}, {false, ""}};
  // The fifth read comes after the broken record and must fail too, again leaving an empty text in
  // place of "old".
  for (const auto& c : cases) {
    CString back("old");
    EXPECT_EQ(read_string_from_file(file, back), c.read);
    EXPECT_STREQ(back, c.text);
  }
  CloseHandle(file);
}

TEST(StringForms, FindingAndAddingTextsToAList) {
  CStringArray texts;
  // The cases share one growing list, so their order matters. The second "exe" finds index 0 and
  // leaves the size at 2, while "EXE" differs in case and goes in as a new entry at 2.
  const struct {
    const char* text;
    INT_PTR found;  // before adding
    INT_PTR added;
    INT_PTR size;   // after adding
  } cases[] = {
      {"exe", -1, 0, 1}, {"com", -1, 1, 2}, {"exe", 0, 0, 2}, {"EXE", -1, 2, 3}, {"", -1, 3, 4}, {"com", 1, 1, 4},
  };
  for (const auto& c : cases) {
    // The look-up has to come before the adding, which would make every text found.
    EXPECT_EQ(find_string(texts, c.text), c.found) << c.text;
    EXPECT_EQ(add_unique_string(texts, c.text), c.added) << c.text;
    EXPECT_EQ(texts.GetSize(), c.size) << c.text;
  }
}

}  // namespace
