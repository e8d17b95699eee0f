// Column definitions: keys, default entries in "Fields" and
// "AliaseToIDMapping", the parsing of definitions, saved states, and cells
// and selection conditions of rows of the real engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "columns/field_info.h"
#include "interfaces/field_types.h"
#include "log_fixture.h"

namespace logtest {
namespace {

// A column bound as the grid binds it; a null table makes a computed one
// (the database still names its type).
struct bound_column {
  // `field_id` is signed so that a computed column can pass -1; the cast stores it as the largest
  // 32-bit value. `description` and `names` are gone once the constructor returns, so tests that
  // use the column later rely on `bind_column` having taken what it needs from them.
  bound_column(const char* alias, int32_t field_id, uint32_t type_code, const char* type_name,
               const char* table = "logs", int32_t index = 0) {
    field_description description;
    description.label = alias;
    description.field_id = static_cast<uint32_t>(field_id);
    description.type_code = type_code;
    column_names names{};
    names.table = table;
    names.column = alias;
    names.type_name = type_name;
    column.bind_column(index, &description, &names);
  }
  field_info column;
};

std::string ini_value(const std::string& path, const char* section, const char* key) {
  char value[1100] = {};
  GetPrivateProfileStringA(section, key, "<none>", value, sizeof value, path.c_str());
  return value;
}

TEST_F(LogModule, KeysAndDefaultDefinitions) {
  // With a table behind it the column is keyed by its field id, so the key is "3" and not the
  // alias "fld_3_7".
  bound_column number("fld_3_7", 3, field_type::long_int, "INTEGER");
  EXPECT_STREQ(number.column.get_key().c_str(), "3");
  // The call is not a pure read: finding no entry for key 3, it builds the default and also writes
  // it to the ini file, which the next check looks up.
  EXPECT_STREQ(number.column.read_definition().c_str(),
               "\"fld_3_7\", VISIBLE|FORMAT_LEFT, 80, TEXT_INTEGER, ");
  // Reading through the profile API drops the blank after the last comma, hence the small
  // difference from the text returned above.
  EXPECT_EQ(ini_value(ini_path(), "Fields", "3"),
            "\"fld_3_7\", VISIBLE|FORMAT_LEFT, 80, TEXT_INTEGER,");

  struct type_case {
    const char* type_name;
    const char* definition;
  };
  // Every case binds the same type code, `field_type::string`, so the differing defaults can come
  // only from the database's type name. The lowercase "varchar" shows that its case does not
  // matter.
  const type_case cases[] = {
      {"varchar", "\"fld_4_9\", VISIBLE|FORMAT_LEFT, 80, TEXT_STRING, "},
      {"DATETIME", "\"fld_4_9\", VISIBLE|FORMAT_LEFT, 100, TEXT_DATETIME, "},
      {"GUID", "\"fld_4_9\", VISIBLE|FORMAT_LEFT, 100, TEXT_GUID, "},
      {"COUNTER", "\"fld_4_9\", VISIBLE|FORMAT_LEFT, 80, TEXT_INTEGER, "},
      {"LONGBINARY", "\"fld_4_9\", HIDE, 80, , "},
  };
  for (const type_case& c : cases) {
    // A null value deletes the key. Without this, the second case would find the entry written by
    // the first and not get a default of its own.
    WritePrivateProfileStringA("Fields", "4", nullptr, ini_path().c_str());
    bound_column other("fld_4_9", 4, field_type::string, c.type_name);
    EXPECT_STREQ(other.column.read_definition().c_str(), c.definition) << c.type_name;
  }
  // A HIDE column is parsed but not defined.
  bound_column blob("fld_4_10", 4, field_type::binary, "LONGBINARY");
  // This column shares key 4 with the last case above, whose HIDE entry is still in the file.
  // Loading succeeds because the text parses; `is_defined` is what tells a hidden definition from
  // a usable one.
  EXPECT_TRUE(blob.column.load(""));
  EXPECT_FALSE(blob.column.is_defined());

  // Computed columns are keyed by their alias and get the first free id.
  WritePrivateProfileStringA("Fields", "100000", "\"taken\", VISIBLE, 10, TEXT_KEY",
                             ini_path().c_str());
  // The id -1 and the null table make this a computed column. Since 100000 was just taken by
  // another entry, the search for a free id has to go on to 100001.
  bound_column total("Total", -1, field_type::long_int, "INTEGER", nullptr);
  EXPECT_STREQ(total.column.get_key().c_str(), "Total");
  // Called for its effect on the file: it stores the alias's id in the mapping and the default
  // definition under that id.
  total.column.read_definition();
  EXPECT_EQ(ini_value(ini_path(), "AliaseToIDMapping", "Total"), "100001");
  EXPECT_EQ(ini_value(ini_path(), "Fields", "100001"),
            "\"Total\", VISIBLE|FORMAT_LEFT, 80, TEXT_INTEGER,");
  // The mapping is followed the next time.
  WritePrivateProfileStringA("Fields", "100001", "\"Sum\", VISIBLE, 70, TEXT_LONG",
                             ini_path().c_str());
  // A second column with the same alias must reach the edited entry by way of the mapping: "Total"
  // leads to 100001, and that entry gives the caption "Sum" and the width 70. A new id would show
  // the default width of 80.
  bound_column again("Total", -1, field_type::long_int, "INTEGER", nullptr);
  ASSERT_TRUE(again.column.load(""));
  EXPECT_STREQ(again.column.get_caption().c_str(), "Sum");
  EXPECT_EQ(again.column.get_width(), 70);
}

TEST_F(LogModule, DefinitionsParse) {
  // The expected state of a column after one call of `parse_definition`. For refused texts these
  // are the values of a freshly bound column: no caption, flags 0 and width 100.
  struct parse_case {
    const char* text;
    bool ok;
    const char* caption;
    int32_t flags;
    int32_t width;
    const char* display_type;
    const char* rule_kind;
    bool typed;
    int32_t display_code;
  };
  // Flags add up: VISIBLE is 1, INVISIBLE 2, FORMAT_CENTER 16 and FORMAT_RIGHT 32, so
  // VISIBLE|FORMAT_RIGHT gives 33. HIDE and FORMAT_LEFT add nothing. When several formats are
  // named the first one counts: LEFT|RIGHT stays 1 and CENTER|RIGHT gives 17. An empty width reads
  // as 0, not as the default 100, and an empty caption falls back to the alias.
  const parse_case cases[] = {
      {"\"Name\", VISIBLE|FORMAT_RIGHT, 120, text_string, RULE_STRING", true, "Name", 33, 120,
       "text_string", "RULE_STRING", true, field_type::string},
      {"\"Name\", VISIBLE,, TEXT_STRING", true, "Name", 1, 0, "", "", false, field_type::long_int},
      {"\"Name\", INVISIBLE, 50", true, "Name", 2, 50, "", "", false, field_type::long_int},
      {"\"\", VISIBLE, 60, TEXT_KEY", true, "fld_3_7", 1, 60, "TEXT_KEY", "", true,
       field_type::key},
      {"\"C\", VISIBLE|FORMAT_LEFT|FORMAT_RIGHT, 5, TEXT_PORT", true, "C", 1, 5, "TEXT_PORT", "",
       true, field_type::port},
      {"\"C\", VISIBLE|FORMAT_CENTER|FORMAT_RIGHT, 5, TEXT_OTHER", true, "C", 17, 5, "TEXT_OTHER",
       "", false, field_type::long_int},
      {"\"C\", HIDE, 5, TEXT_KEY", true, "C", 0, 5, "TEXT_KEY", "", true, field_type::key},
      {"no quotes, VISIBLE", false, "", 0, 100, "", "", false, field_type::long_int},
      {"\"open, VISIBLE", false, "", 0, 100, "", "", false, field_type::long_int},
      {"", false, "", 0, 100, "", "", false, field_type::long_int},
  };
  for (const parse_case& c : cases) {
    // Each case gets a fresh column, so that nothing parsed by an earlier row can pass for a
    // result of this one.
    bound_column b("fld_3_7", 3, field_type::long_int, "INTEGER");
    field_info& f = b.column;
    EXPECT_EQ(f.parse_definition(c.text), c.ok) << c.text;
    EXPECT_STREQ(f.get_caption().c_str(), c.caption) << c.text;
    EXPECT_EQ(f.get_flags(), c.flags) << c.text;
    EXPECT_EQ(f.get_width(), c.width) << c.text;
    EXPECT_STREQ(f.get_display_type().c_str(), c.display_type) << c.text;
    EXPECT_STREQ(f.get_rule_kind().c_str(), c.rule_kind) << c.text;
    // An unknown display type such as TEXT_OTHER does not fail the parse. Its name is kept, but
    // there is no typed field, and the display type code is `long_int`, the same code the column
    // was bound with.
    EXPECT_EQ(f.get_typed_field() != nullptr, c.typed) << c.text;
    EXPECT_EQ(f.get_display_type_code(), c.display_code) << c.text;
  }
  bound_column b("fld_3_7", 3, field_type::long_int, "INTEGER");
  // The quotes are closed here, so it is the length of the caption, 1100 characters, that gets the
  // text refused.
  EXPECT_FALSE(b.column.parse_definition(("\"" + std::string(1100, 'a') + "\"").c_str()));
  EXPECT_FALSE(b.column.parse_definition(nullptr));
}

// Saved states: visibility in any case, position and width; missing fields
// keep the defaults; an undefined column keeps its state.
TEST_F(LogModule, StatesApplyToDefinedColumns) {
  // This entry supplies what a state leaves out: visible and 90 wide. It has to be in the file
  // before the columns below are loaded.
  WritePrivateProfileStringA("Fields", "3", "\"Number\", VISIBLE, 90, TEXT_LONG",
                             ini_path().c_str());
  struct state_case {
    const char* state;
    bool ok;
    bool visible;
    int32_t position;
    int32_t width;
  };
  // A state wins over the definition field by field. The empty state takes position 7 from
  // `set_default_position` and width 90 from the entry, while a null state fails before either is
  // applied and leaves position 0 and width 100.
  const state_case cases[] = {
      {"HIDE, 2, 75", true, false, 2, 75},
      {"visible, 4, 60", true, true, 4, 60},
      {"", true, true, 7, 90},
      {"VISIBLE", true, true, 7, 90},
      {nullptr, false, true, 0, 100},
  };
  for (const state_case& c : cases) {
    bound_column b("fld_3_7", 3, field_type::long_int, "INTEGER");
    // Must come before `load`, which uses it when the state names no position. It does not move
    // the column by itself, as the null case with its position 0 shows.
    b.column.set_default_position(7);
    EXPECT_EQ(b.column.load(c.state), c.ok) << (c.state ? c.state : "(null)");
    EXPECT_EQ(b.column.is_visible(), c.visible) << (c.state ? c.state : "(null)");
    EXPECT_EQ(b.column.get_position(), c.position) << (c.state ? c.state : "(null)");
    EXPECT_EQ(b.column.get_width(), c.width) << (c.state ? c.state : "(null)");
  }
  bound_column b("fld_3_7", 3, field_type::long_int, "INTEGER");
  // A state of 4097 characters is refused, and the refusal does not spoil the column: the next
  // call loads a proper state into the same object.
  EXPECT_FALSE(b.column.load(std::string(4097, '1').c_str()));
  ASSERT_TRUE(b.column.load("HIDE, 3, 44"));
  _string saved;
  // The saved text has the form that `load` reads, so a state survives a round trip unchanged.
  EXPECT_TRUE(b.column.save_state(saved));
  EXPECT_STREQ(saved.c_str(), "HIDE, 3, 44");
  // An undefined column keeps the state it had.
  WritePrivateProfileStringA("Fields", "5", "\"Off\", HIDE, 20, TEXT_LONG", ini_path().c_str());
  bound_column off("fld_5_7", 5, field_type::long_int, "INTEGER");
  // The result is true although the column is left undefined by its HIDE entry, so callers cannot
  // take success to mean that the state was applied. Position and visibility below are still those
  // of a new column.
  ASSERT_TRUE(off.column.load("HIDE, 9, 9"));
  EXPECT_TRUE(off.column.is_visible());
  EXPECT_EQ(off.column.get_position(), 0);
  EXPECT_FALSE(off.column.supports_selection_filter());
}

// Cells read their value from the row; selection conditions of modes 2
// and 258 select the row's records in the real database.
TEST_F(LogDatabase, CellsAndSelectionConditionsOfRows) {
  // Two records are enough to tell the modes apart: including the first record's value must select
  // that record alone, and excluding it must select the other. The apostrophe in "it's" would
  // break the statement if the condition did not double it.
  create_table(engine, "logs",
               {{"Number", 3, field_type::long_int}, {"Name", 4, field_type::string}});
  add_record(engine, "logs", {{3, bytes_of_value(int32_t(7))}, {4, bytes_of("it's")}});
  add_record(engine, "logs", {{3, bytes_of_value(int32_t(8))}, {4, bytes_of("other")}});
  WritePrivateProfileStringA("Fields", "3", "\"Number\", VISIBLE, 90, TEXT_LONG",
                             ini_path().c_str());
  WritePrivateProfileStringA("Fields", "4", "\"Name\", VISIBLE, 90, TEXT_STRING",
                             ini_path().c_str());
  // The last arguments, 0 and 1, are the places of the columns in the select list below; the two
  // orders have to match for each cell to read its own value.
  bound_column number("fld_3_7", 3, field_type::long_int, "INTEGER", "logs", 0);
  bound_column name("fld_4_9", 4, field_type::string, "VARCHAR", "logs", 1);
  ASSERT_TRUE(number.column.load(""));
  ASSERT_TRUE(name.column.load(""));
  harbelt_log2* records = nullptr;
  ASSERT_EQ(
      engine->open_query("select fld_3_7, fld_4_9 from logs", query_flag::read_only, &records), 0);
  ASSERT_EQ(records->move_first(), 0);
  std::vector<uint8_t> value(4096);
  char text[4096];
  field_value_request cell;
  cell.value = value.data();
  cell.value_length = 4096;
  cell.text = text;
  cell.text_size = sizeof text;
  cell.mode = value_mode::cell;
  cell.record = records;
  ASSERT_TRUE(name.column.get_text(&cell));
  EXPECT_STREQ(text, "it's");
  // The request is reused, so the size of the value buffer is given afresh before the second cell
  // is read.
  cell.value_length = 4096;
  ASSERT_TRUE(number.column.get_text(&cell));
  EXPECT_STREQ(text, "7");
  // `records` stays on the first record throughout, so the conditions are built from 7 and "it's".
  // Each one is written to `text` without the word "where", which is put in front of it before the
  // engine runs the statement.
  for (field_info* column : {&number.column, &name.column})
    for (const auto& [mode, expected] :
         {std::pair{value_mode::include, 1}, std::pair{value_mode::exclude, 1}}) {
      field_value_request condition;
      condition.text = text;
      condition.text_size = sizeof text;
      condition.mode = mode;
      condition.record = records;
      ASSERT_TRUE(column->build_selection_condition(&condition));
      std::string statement = std::string("select * from logs where ") + text;
      harbelt_log2* selected = nullptr;
      ASSERT_EQ(engine->open_query(statement.c_str(), query_flag::read_only, &selected), 0)
          << statement;
      int count = 0;
      // Any nonzero code ends the loop, so an empty selection counts 0.
      for (int32_t rc = selected->move_first(); rc == 0; rc = selected->move_next()) ++count;
      // Each pass opens a record set of its own and has to give it back before the next one.
      selected->Release();
      EXPECT_EQ(count, expected) << statement;
    }
  field_value_request none;
  none.text = text;
  none.text_size = sizeof text;
  // A request with neither a mode nor a record set gives no condition.
  EXPECT_FALSE(number.column.build_selection_condition(&none));
  records->Release();
}

}  // namespace
}  // namespace logtest
