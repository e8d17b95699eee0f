// hb_log's helpers: icon specs, comma lists, unique filter names and the parts of SQL texts.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include <string>
#include <vector>

#include "log_fixture.h"
#include "module/log_module.h"
#include "util/log_util.h"

namespace logtest {
namespace {

// The tests write here the folders that parse_icon_spec looks up by file name.
constexpr char kPathsKey[] = "Software\\Quellor\\Harbelt Firewall\\Paths";

// ASSERT_EQ leaves only this helper when the key can't be created; the calling test goes on. The
// size passed for the value includes its ending NUL.
void set_paths_value(const char* name, const char* value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kPathsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), static_cast<DWORD>(strlen(value) + 1));
  RegCloseKey(key);
}

// Copies the linked list in its order, so that a whole list can be compared with one expectation.
std::vector<std::string> to_vector(const string_list& list) {
  std::vector<std::string> out;
  for (auto* n = list.first; n; n = n->next) out.emplace_back(n->data.c_str());
  return out;
}

class LogUtil : public LogModule {
 protected:
  // unique_section_name and unique_display_name take no path, so sections must be in the module's
  // own ini file to be seen by them.
  void write(const char* section, const char* key, const char* value) {
    WritePrivateProfileStringA(section, key, value, ini_path().c_str());
  }
};

TEST_F(LogUtil, IconSpecs) {
  // Only "x.dll" has a folder registered. "other.hfp", a full path and " x.dll " with its spaces
  // therefore come back as they were written.
  set_paths_value("x.dll", "/opt/harbelt/");
  struct {
    const char* spec;
    bool accepted;
    const char* path;
    int index;
  } cases[] = {
      {"x.dll, 3", true, "/opt/harbelt/x.dll", 3},
      {"x.dll,  7 trailing", true, "/opt/harbelt/x.dll", 7},
      {"x.dll,none", true, "/opt/harbelt/x.dll", 0},
      {"other.hfp,1", true, "other.hfp", 1},
      {"C:\\Tools\\x.dll, 2", true, "C:\\Tools\\x.dll", 2},
      {" x.dll ,4", true, " x.dll ", 4},
      {",3", false, "", 0},
      {"x.dll", false, "", 0},
      {"", false, "", 0},
  };
  for (const auto& c : cases) {
    char path[MAX_PATH] = {};
    // A start value that no row expects shows that "x.dll,none" really sets the index to 0.
    int index = -5;
    EXPECT_EQ(parse_icon_spec(c.spec, path, &index), c.accepted) << c.spec;
    // Nothing is required of the path and the index after a refusal.
    if (!c.accepted) continue;
    EXPECT_STREQ(path, c.path) << c.spec;
    EXPECT_EQ(index, c.index) << c.spec;
  }
  char path[MAX_PATH];
  int index = 0;
  EXPECT_FALSE(parse_icon_spec(nullptr, path, &index));
  EXPECT_FALSE(parse_icon_spec("x.dll,1", nullptr, &index));
  EXPECT_FALSE(parse_icon_spec("x.dll,1", path, nullptr));
  // A file part that does not fit the path buffer is refused, not cut.
  std::string long_spec = std::string(MAX_PATH, 'a') + ",1";
  // The file part alone has MAX_PATH characters, which leaves no room for the ending NUL.
  EXPECT_FALSE(parse_icon_spec(long_spec.c_str(), path, &index));
}

TEST(LogCommaList, Pieces) {
  struct {
    const char* text;
    bool result;
    std::vector<std::string> pieces;
  } cases[] = {
      {"A,B", true, {"A", "B"}},
      {"  A , B  ,,C ", true, {"A", "B", "C"}},
      {"A,   ,B", true, {"A", "", "B"}},
      {",,,", false, {}},
      {"", false, {}},
      {"One", true, {"One"}},
  };
  // Spaces around a piece are trimmed and nothing between two adjacent commas is dropped, yet a
  // piece made only of spaces stays as an empty text. "A,   ,B" thus gives three pieces, and ",,,"
  // gives none and false.
  for (const auto& c : cases) {
    string_list list;
    EXPECT_EQ(parse_comma_list(c.text, list), c.result) << c.text;
    EXPECT_EQ(to_vector(list), c.pieces) << c.text;
  }
  string_list list;
  EXPECT_FALSE(parse_comma_list(nullptr, list));
  // Only the first 1023 characters are read.
  std::string text = std::string(1020, 'x') + ",abcdef";
  ASSERT_TRUE(parse_comma_list(text.c_str(), list));
  // The 1020 letters and the comma use 1021 of the 1023 characters, so just "ab" is left of the
  // second piece.
  EXPECT_EQ(to_vector(list), (std::vector<std::string>{std::string(1020, 'x'), "ab"}));
}

TEST_F(LogUtil, UniqueSectionNames) {
  write("Filter0", "DisplayName", "a");
  write("filter1", "DisplayName", "b");
  // Section names are compared with case here: "filter1" doesn't take "Filter1", and for the
  // prefix below "Filter0" doesn't take "filter0".
  EXPECT_STREQ(unique_section_name("Filter").c_str(), "Filter1");
  EXPECT_STREQ(unique_section_name("filter").c_str(), "filter0");
  EXPECT_STREQ(unique_section_name("New").c_str(), "New0");
  EXPECT_STREQ(unique_section_name(nullptr).c_str(), "");
  // A prefix that leaves no room for the number gives no name.
  EXPECT_STREQ(unique_section_name(std::string(1023, 'p').c_str()).c_str(), "");
  // The longest prefix that still works: 1022 characters and one digit make 1023.
  EXPECT_STREQ(unique_section_name(std::string(1022, 'p').c_str()).c_str(), (std::string(1022, 'p') + "0").c_str());
}

TEST_F(LogUtil, UniqueDisplayNames) {
  write("A", "DisplayName", "Filter #0");
  write("B", "DisplayName", "filter #1");
  write("C", "DisplayName", "");
  // Display names, unlike section names, are compared without case, so "filter #1" uses up number
  // 1 and the result is 2.
  EXPECT_STREQ(unique_display_name("Filter").c_str(), "Filter #2");
  EXPECT_STREQ(unique_display_name("Other").c_str(), "Other #0");
  EXPECT_STREQ(unique_display_name(nullptr).c_str(), "");
  std::string long_name(1001, 'n');
  // Past 1000 characters the name comes back unchanged, with no number and so no promise of being
  // unique; at exactly 1000 it still gets " #0".
  EXPECT_STREQ(unique_display_name(long_name.c_str()).c_str(), long_name.c_str());
  std::string longest(1000, 'n');
  EXPECT_STREQ(unique_display_name(longest.c_str()).c_str(), (longest + " #0").c_str());
}

TEST(LogSql, PlainQueries) {
  struct {
    const char* sql;
    bool plain;
    bool unordered;
  } cases[] = {
      {"select * from t", true, true},
      {"select * from t where a = 1", true, true},
      {"select * from t where a = 1 order by b", true, false},
      {"select * from t where a in (select b from u where c = 1)", false, false},
      {"select * from t join u on t.a = u.a", false, false},
      {"select a from t group by a", false, false},
      {"select * from t WHERE a = 1 JOIN", true, true},
      {"select * from t where(a = 1)", true, true},
      // The words inside literals are text.
      {"select * from t where a = ' join ' and b = \" group \"", true, true},
      {"select * from t where a = 'x where y order by z'", true, true},
      {"select * from t where a = 'it''s where '", true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_plain_query(c.sql), c.plain) << c.sql;
    // An "order by" leaves a query plain but no longer unordered, and a query that isn't plain is
    // expected to fail both checks.
    EXPECT_EQ(is_plain_unordered_query(c.sql), c.unordered) << c.sql;
  }
  EXPECT_FALSE(is_plain_query(nullptr));
  EXPECT_FALSE(is_plain_unordered_query(nullptr));
}

TEST(LogSql, Split) {
  struct {
    const char* sql;
    bool result;
    const char* head;
    const char* where;
    const char* order;
  } cases[] = {
      {"select * from t", true, "select * from t", "", ""},
      {"select * from t where a = 1", true, "select * from t", "a = 1", ""},
      {"select * from t order by b desc", true, "select * from t", "", "b desc"},
      {"select * from t where a = 1 order by b", true, "select * from t", "a = 1", "b"},
      {"select * from t order by b where a = 1", false, "x", "x", "x"},
      {"select * from t where a = ' order by c where ' order by b", true, "select * from t",
       "a = ' order by c where '", "b"},
      {"select * from t where a = \"it's where\"", true, "select * from t", "a = \"it's where\"", ""},
      {"select ' where ' from t order by b", true, "select ' where ' from t", "", "b"},
  };
  for (const auto& c : cases) {
    // The filler tells two outcomes apart: a failed split leaves all three outputs as they were,
    // while a successful one must empty the parts the query lacks.
    _string head("x"), where("x"), order("x");
    // The parts come back without their keywords. An "order by" ahead of "where" is refused, and
    // keywords inside a literal don't split; a single quote within double quotes opens no literal
    // of its own.
    EXPECT_EQ(split_sql(c.sql, head, where, order), c.result) << c.sql;
    EXPECT_STREQ(head.c_str(), c.head) << c.sql;
    EXPECT_STREQ(where.c_str(), c.where) << c.sql;
    EXPECT_STREQ(order.c_str(), c.order) << c.sql;
  }
  _string head, where, order;
  EXPECT_FALSE(split_sql(nullptr, head, where, order));
}

struct box_record {
  std::string text, caption;
  UINT type = 0;
  int count = 0;
};

// The context is the box_record given at registration, which must live as long as the handler is
// set. The texts are copied into it and must not be null. Returning IDOK answers the box as a user
// would.
int record_box(void* context, HWND, LPCSTR text, LPCSTR caption, UINT type) {
  auto* box = static_cast<box_record*>(context);
  box->text = text;
  box->caption = caption;
  box->type = type;
  ++box->count;
  return IDOK;
}

TEST_F(LogUtil, SystemErrorBoxes) {
  box_record box;
  HbSetMessageBoxHandler(record_box, &box);
  show_system_error(0, nullptr, "Title");
  // Error code 0 means success, so no box may appear.
  EXPECT_EQ(box.count, 0);
  show_system_error(ERROR_FILE_NOT_FOUND, nullptr, "Title");
  // The handler goes before the first ASSERT, which could leave the test and its local record
  // while the handler still pointed at it.
  HbSetMessageBoxHandler(nullptr, nullptr);
  ASSERT_EQ(box.count, 1);
  EXPECT_EQ(box.caption, "Title");
  // The mask keeps the icon bits alone, so the box's buttons are not fixed by this test.
  EXPECT_EQ(box.type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
  // The message's wording is the system's, so it is only required not to be empty.
  EXPECT_FALSE(box.text.empty());
}

}  // namespace
}  // namespace logtest
