// The list filters: saved texts, conditions with quoted texts, value texts,
// value formatting, and the process and reason sub-selects.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "filter_support.h"
#include "filters/list_filters.h"
#include "interfaces/harbelt_ids.h"
#include "log_fixture.h"
#include "module/log_module.h"

namespace logtest {
namespace {

using ListFilters = LogModule;

std::vector<_string> texts(std::initializer_list<const char*> items) {
  std::vector<_string> out;
  for (const char* item : items) out.emplace_back(item);
  return out;
}

// The text of the id has "?" where the braces would be, and in a like pattern each "?" matches one
// character, so it finds the id with its braces.
std::string system_pattern() {
  return guid_to_string(system_process_id).c_str();
}

TEST_F(ListFilters, NumberFilter) {
  filtered_column<number_filter> column;
  EXPECT_FALSE(column->has_values());
  EXPECT_EQ(condition(*column.filter), "");
  EXPECT_EQ(value_text(*column.filter), "Undefined");
  column->values = {80, 443, -1};
  EXPECT_TRUE(column->has_values());
  // A value of -1 is a number like the others, not a mark for "none".
  EXPECT_EQ(condition(*column.filter), "c=80 or c=443 or c=-1");
  EXPECT_EQ(value_text(*column.filter), "80, 443, -1");
  EXPECT_STREQ(column->get_type_name(), "Number Filter");
  // Elements that are not numbers load as 0; an empty one ends the list.
  column->load_text("{Values_0:=12}{Values_1:=x}{Values_2:=}{Values_3:=9}");
  // Loading replaces the three earlier values: 12 is read, "x" becomes 0, the empty Values_2 ends
  // the list, and the 9 behind it is not reached.
  EXPECT_EQ(column->values, (std::vector<int32_t>{12, 0}));
}

TEST_F(ListFilters, StringFiltersQuoteTheirTexts) {
  filtered_column<string_filter> column;
  column->values = texts({"a", "O'Brien", "x''y"});
  // Each single quote is doubled, even one that stands beside another: the two in x''y become
  // four. The value text and the saved text below keep the quotes as they were entered.
  EXPECT_EQ(condition(*column.filter), "c='a' or c='O''Brien' or c='x''''y'");
  EXPECT_EQ(value_text(*column.filter), "a, O'Brien, x''y");
  EXPECT_EQ(saved(*column.filter), "{Enable:=0}{Values_0:=a}{Values_1:=O'Brien}{Values_2:=x''y}");
  // A text with a "}" or a line break cannot be saved; the rest is kept.
  column->values = texts({"a}b", "c"});
  // The dropped text leaves no gap in the numbering: "c" was the second value and is saved as
  // Values_0.
  EXPECT_EQ(saved(*column.filter), "{Enable:=0}{Values_0:=c}");
  filtered_column<filename_filter> files;
  files->load_text("{Values_0:=C:\\it's.exe}");
  EXPECT_EQ(condition(*files.filter), "c='C:\\it''s.exe'");
  EXPECT_STREQ(files->get_type_name(), "FileName Filter");
}

TEST_F(ListFilters, ValueFormatting) {
  filtered_column<number_filter> numbers;
  filtered_column<string_filter> strings;
  struct format_case {
    base_filter* filter;
    std::vector<uint8_t> value;
    uint32_t text_size;
    const char* expected;  // null: false
  };
  // Numbers are read from the low four bytes, lowest first: 50 00 00 00 gives 80 whatever the next
  // four hold, and the two bytes 01 01 give 257. Nine bytes are refused. A text needs room for its
  // ending zero too, so five characters fail with a buffer of 5 and fit in one of 6.
  const format_case cases[] = {
      {numbers.filter, {0xFF, 0xFF, 0xFF, 0xFF}, 16, "-1"},
      {numbers.filter, {0x50, 0, 0, 0, 9, 9, 9, 9}, 16, "80"},
      {numbers.filter, {0x50, 0, 0, 0, 9, 9, 9, 9, 9}, 16, nullptr},
      {numbers.filter, {0x01, 0x01}, 16, "257"},
      {strings.filter, {'a', 'b', 'c', 'd', 'e'}, 5, nullptr},
      {strings.filter, {'a', 'b', 'c', 'd', 'e'}, 6, "abcde"},
  };
  for (const format_case& c : cases) {
    // The buffer is filled with "#" and holds no zero, so the end of the text must come from the
    // filter.
    std::vector<char> text(c.text_size, '#');
    format_value_record record;
    record.value = c.value.data();
    record.value_length = static_cast<uint32_t>(c.value.size());
    record.text = text.data();
    record.text_size = c.text_size;
    const bool ok = c.filter->format_value(&record);
    EXPECT_EQ(ok, c.expected != nullptr) << c.value.size();
    if (ok && c.expected) {
      EXPECT_STREQ(text.data(), c.expected);
    }
  }
  EXPECT_FALSE(numbers->format_value(nullptr));
  EXPECT_FALSE(strings->format_value(nullptr));
}

TEST_F(ListFilters, ProcessConditions) {
  filtered_column<process_filter> column;
  const std::string sub = "(c in ( select fld_30047_12 from process where ";
  struct process_case {
    std::vector<_string> values;
    std::string condition;
  };
  // File names become like patterns inside one sub-select on the process table. "system" and
  // "NetBios" are not looked up there, whatever their case, but compared with the column itself
  // through their fixed ids. The sub-select comes first, even where a fixed name was entered
  // before the file name.
  const process_case cases[] = {
      {{}, ""},
      {texts({"system"}), "( c like '" + system_pattern() + "')"},
      {texts({"explorer.exe", "*\\it's*.exe"}),
       sub + "fld_30043_9 like 'explorer.exe' or fld_30043_9 like '*\\it''s*.exe'))"},
      {texts({"SYSTEM", "explorer.exe", "NetBios"}),
       sub + "fld_30043_9 like 'explorer.exe')) or ( c like '" + system_pattern() +
           "' or  c like '" + std::string(guid_to_string(netbios_process_id).c_str()) + "')"},
  };
  for (const process_case& c : cases) {
    column->values = c.values;
    EXPECT_EQ(condition(*column.filter), c.condition);
  }
  // Patterns are saved with "?" for a "}", which matches it still.
  column->values = texts({"a}b.exe", "c?.exe"});
  // A string filter drops a text with "}", but a process pattern is kept: "a}b.exe" is saved as
  // "a?b.exe".
  EXPECT_EQ(saved(*column.filter), "{Enable:=0}{Values_0:=a?b.exe}{Values_1:=c?.exe}");
}

TEST_F(ListFilters, ReasonConditions) {
  filtered_column<reason_filter> column;
  const std::string sub = "(c in ( select fld_30057_6 from context_reason where ";
  struct reason_case {
    std::vector<_string> values;
    std::string condition;
  };
  // A text that is a built-in reason turns into its number, with case ignored: "Learning Mode"
  // becomes -4 and either spelling of the component control text -22. Other texts go as like
  // patterns into a sub-select on the reason table, and both parts are joined with "or".
  const reason_case cases[] = {
      {{}, ""},
      {texts({"Blocked by Component Control"}), "(c=-22)"},
      {texts({"blocked BY component control"}), "(c=-22)"},
      {texts({"Mail 'rule'", "Learning Mode"}),
       sub + "fld_30058_9 like 'Mail ''rule''')) or (c=-4)"},
      {texts({"a*", "b?"}), sub + "fld_30058_9 like 'a*' or fld_30058_9 like 'b?'))"},
  };
  for (const reason_case& c : cases) {
    column->values = c.values;
    EXPECT_EQ(condition(*column.filter), c.condition);
  }
  column->values = texts({"r}"});
  EXPECT_EQ(saved(*column.filter), "{Enable:=0}{Values_0:=r?}");
  EXPECT_STREQ(column->get_type_name(), "Reason Filter");
}

// Display texts turn back into their extensions for saving and for the
// condition; a text the cache cannot turn back is dropped.
TEST_F(ListFilters, ApplicationExtensionsSaveTheirKeys) {
  // The display text takes two steps to find: the default value of .hbdoc names the key hbdocfile,
  // and the default value of that key is "Doc's Page".
  HKEY handle = nullptr;
  for (auto [key, text] : {std::pair{".hbdoc", "hbdocfile"}, std::pair{"hbdocfile", "Doc's Page"}}) {
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_WRITE, nullptr, &handle,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   static_cast<DWORD>(std::strlen(text) + 1));
    RegCloseKey(handle);
  }
  filtered_column<app_ext_filter> column;
  EXPECT_TRUE(column->load_text("{Enable:=1}{Values_0:=.hbdoc}{Values_1:=.hbnone}"));
  // An extension without a key in the registry is shown as itself, so it can still be saved and
  // compared.
  EXPECT_EQ(value_text(*column.filter), "Doc's Page, .hbnone");
  EXPECT_EQ(condition(*column.filter), "c='.hbdoc' or c='.hbnone'");
  column->values = texts({"Doc's Page", "Nobody's type"});
  EXPECT_EQ(saved(*column.filter), "{Enable:=1}{Values_0:=.hbdoc}");
  EXPECT_EQ(condition(*column.filter), "c='.hbdoc'");
  column->values = texts({"Nobody's type"});
  EXPECT_EQ(saved(*column.filter), "{Enable:=1}");
  // With no text left to turn back, the condition is empty instead of a comparison with nothing.
  EXPECT_EQ(condition(*column.filter), "");
  // Values are shown as the cache shows them, whether or not they fit.
  char text[32] = "#";
  const std::string key = "HBDOC";
  format_value_record record;
  // The value comes without the dot, in capitals and without an ending zero, and must still find
  // the text of .hbdoc.
  record.value = reinterpret_cast<const uint8_t*>(key.data());
  record.value_length = static_cast<uint32_t>(key.size());
  record.text = text;
  record.text_size = sizeof text;
  EXPECT_TRUE(column->format_value(&record));
  EXPECT_STREQ(text, "Doc's Page");
  // "Doc's Page" has ten characters and needs eleven bytes with its end. Unlike the string filter,
  // this one still answers true and leaves the buffer untouched.
  record.text_size = 10;
  text[0] = '#';
  EXPECT_TRUE(column->format_value(&record));
  EXPECT_EQ(text[0], '#');
  // The keys lie in the registry and not in the test's folder, so the test takes them away itself.
  for (const char* key : {".hbdoc", "hbdocfile"}) RegDeleteKeyA(HKEY_CLASSES_ROOT, key);
}

}  // namespace
}  // namespace logtest
