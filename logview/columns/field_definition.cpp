// A column's definition in "Fields" of hb_log.ini: reading it (with
// defaults from the database type when nobody wrote one), parsing it, and
// applying the view's saved state.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <hb_platform_ext.h>

#include "columns/field_info.h"
#include "fields/field_factory.h"
#include "module/log_module.h"

namespace {

// Turns a column's ini text into its caption, flags, width and display type, then lays the view's
// saved state over them. load drives it all: read_definition finds the entry through the alias
// mapping or writes a default one, parse_definition fills the members and creates the typed field
// or converter, and apply_state comes last so that the view's choices win. The column must be
// bound first, because the key, alias and database type steer the reading.
constexpr char fields_section[] = "Fields";
constexpr char mapping_section[] = "AliaseToIDMapping";
constexpr size_t max_definition = 1024;
constexpr size_t max_state = 4096;
// Numbers from here up are given to columns that have no field id of their own.
constexpr int first_free_id = 100000;

std::string read_ini(const char* section, const char* key) {
  const char* ini = get_log_ini_path();
  if (!ini) return {};
  char value[max_definition + 1] = {};
  // A view binds its columns in a row: the file is looked at again only
  // when a profile was written since.
  HbGetCachedProfileStringA(section, key, "", value, sizeof value, ini);
  return value;
}

void write_ini(const char* section, const char* key, const char* value) {
  if (const char* ini = get_log_ini_path()) WritePrivateProfileStringA(section, key, value, ini);
}

// The pieces between commas, consecutive commas counting as one (as
// strtok splits).
std::vector<std::string> split_fields(const char* text) {
  // Only pieces with no characters are dropped; a lone space counts as a piece. So "80, , x" gives
  // three pieces with x third, while "80,,x" gives two and x moves up a place.
  std::vector<std::string> fields;
  std::string piece;
  for (const char* p = text;; ++p) {
    if (*p == ',' || *p == '\0') {
      if (!piece.empty()) fields.push_back(piece);
      piece.clear();
      if (!*p) break;
    } else {
      piece += *p;
    }
  }
  return fields;
}

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

struct default_kind {
  const char* type_names[4];
  const char* flags;
  int width;
  const char* display_type;
};

// Unused type_names slots are null and skipped by the search. A VARCHAR column with the alias Host
// gets the caption "Host", VISIBLE|FORMAT_LEFT, width 80 and TEXT_STRING.
const default_kind default_kinds[] = {
    {{"COUNTER", "BYTE", "SMALLINT", "INTEGER"}, "VISIBLE|FORMAT_LEFT", 80, "TEXT_INTEGER"},
    {{"LONGCHAR", "VARCHAR"}, "VISIBLE|FORMAT_LEFT", 80, "TEXT_STRING"},
    {{"DATETIME"}, "VISIBLE|FORMAT_LEFT", 100, "TEXT_DATETIME"},
    {{"GUID"}, "VISIBLE|FORMAT_LEFT", 100, "TEXT_GUID"},
};

}  // namespace

_string field_info::default_definition(const char* id_text) {
  // These values stay for a database type that default_kinds does not list. HIDE sets no flag in
  // apply_flags, so such a column parses but is_defined is false.
  const char* flags_text = "HIDE";
  int default_width_value = 80;
  const char* type = "";
  for (const default_kind& kind : default_kinds)
    for (const char* name : kind.type_names)
      if (name && _stricmp(name, db_type_name.c_str()) == 0) {
        flags_text = kind.flags;
        default_width_value = kind.width;
        type = kind.display_type;
      }
  char definition[max_definition + 64];
  std::snprintf(definition, sizeof definition, "\"%s\", %s, %d, %s, %s", alias.c_str(), flags_text,
                default_width_value, type, "");
  write_ini(fields_section, id_text, definition);
  return _string(definition);
}

_string field_info::new_definition_id(const _string& mapped) {
  char id[16];
  if (field_id != -1) {
    std::snprintf(id, sizeof id, "%d", field_id);
    return _string(id);
  }
  // An alias that already has a number keeps it; only its empty "Fields" entry is filled again.
  if (!mapped.empty()) return mapped;
  // Takes the first number whose entry reads empty: with 100000 and 100001 in use, the result is
  // 100002. default_definition then writes that entry, which keeps the next new column off the
  // same number.
  for (int n = first_free_id;; ++n) {
    std::snprintf(id, sizeof id, "%d", n);
    if (read_ini(fields_section, id).empty()) break;
  }
  // Stored under the alias, which is also the key that read_definition looks up when field_id is
  // -1.
  write_ini(mapping_section, alias.c_str(), id);
  return _string(id);
}

_string field_info::read_definition() {
  if (key.empty()) return _string();
  const _string mapped(read_ini(mapping_section, key.c_str()).c_str());
  // A mapping leads to the numbered entry; without one the key itself, a field id or an alias,
  // names the entry.
  const _string entry = mapped.empty() ? key : mapped;
  const std::string value = read_ini(fields_section, entry.c_str());
  if (!value.empty()) return _string(value.c_str());
  if (alias.empty()) return _string();
  const _string id = new_definition_id(mapped);
  return default_definition(id.c_str());
}

void field_info::apply_flags(const char* field) {
  flags = 0;
  // Tested first because "INVISIBLE" contains "VISIBLE".
  if (std::strstr(field, "INVISIBLE")) {
    visible = visible_by_default = false;
    flags |= field_flag::invisible;
  } else if (std::strstr(field, "VISIBLE")) {
    visible = visible_by_default = true;
    flags |= field_flag::visible;
  }
  // Left alignment has no bit of its own and wins over the other two. "VISIBLE|FORMAT_RIGHT" gives
  // 1 + 32 = 33, while "VISIBLE|FORMAT_LEFT" gives 1, for which has_alignment is false.
  if (!std::strstr(field, "FORMAT_LEFT")) {
    if (std::strstr(field, "FORMAT_CENTER"))
      flags |= field_flag::format_center;
    else if (std::strstr(field, "FORMAT_RIGHT"))
      flags |= field_flag::format_right;
  }
}

void field_info::make_typed_field() {
  const field_type_token* token = find_field_type_token(display_type.c_str());
  if (token) {
    display_type_code = static_cast<int32_t>(token->code);
    // A token without a create function still sets the type code but leaves the column without a
    // typed field.
    typed_field = token->create ? token->create() : nullptr;
  } else {
    display_type_code = data_type;
    typed_field.reset();
  }
}

bool field_info::parse_definition(const char* text) {
  if (!text || !*text || std::strlen(text) > max_definition) return false;
  const char* open = std::strchr(text, '"');
  const char* close = open ? std::strchr(open + 1, '"') : nullptr;
  if (!close) return false;
  caption.assign(open + 1, static_cast<int32_t>(close - open));
  parsed = true;
  // The text after the closing quote starts with a comma, whose empty piece is dropped, so the
  // flags come out as fields[0].
  const std::vector<std::string> fields = split_fields(close + 1);
  if (fields.size() > 0) apply_flags(fields[0].c_str());
  if (fields.size() > 1) width = default_width = std::atoi(trimmed(fields[1]).c_str());
  if (fields.size() > 2) display_type = trimmed(fields[2]).c_str();
  if (fields.size() > 3) rule_kind = trimmed(fields[3]).c_str();
  if (caption.empty()) caption = alias;
  make_typed_field();
  if (has_converter_type()) load_converter();
  if (typed_field) typed_field->set_owner(this);
  return true;
}

void field_info::apply_state(const char* state) {
  // Starts from the defaults so that a short or empty state leaves the rest in place.
  // default_position is not part of the definition and has to be set before load.
  position = default_position;
  width = default_width;
  const std::vector<std::string> fields = split_fields(state);
  // The first piece is not trimmed, and anything but "VISIBLE" hides the column. "HIDE, 3, 120"
  // gives hidden, position 3 and width 120, as atoi skips the leading spaces.
  if (fields.size() > 0) visible = _stricmp(fields[0].c_str(), "VISIBLE") == 0;
  if (fields.size() > 1) position = std::atoi(fields[1].c_str());
  if (fields.size() > 2) width = std::atoi(fields[2].c_str());
}

bool field_info::load(const char* state) {
  if (!state || key.empty()) return false;
  const _string definition = read_definition();
  if (definition.empty() || !parse_definition(definition.c_str())) return false;
  // A column with neither visibility flag counts as loaded, but its state and the typed field's
  // options are not applied.
  if (!is_defined()) return true;
  if (std::strlen(state) > max_state) return false;
  apply_state(state);
  if (typed_field) typed_field->load_options();
  return true;
}
