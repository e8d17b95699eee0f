// The number-to-name caches' common part: items, column names, statements and sub-selects.
#include "caches/lookup_base.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "caches/cache_query.h"
#include "fields/cell_text.h"
#include "module/engine_binding.h"

void lookup_item_free_func(lookup_item* item) {
  delete item;
}

// A false result can still mean that the key is cached: found is set before the size check, and a
// null or short buffer leaves the text uncopied.
bool lookup_base_t::get_text(uint32_t key, char* buffer, uint32_t size, uint8_t* found) {
  const lookup_item* item = cached(key);
  if (!item) return load(key, buffer, size, found);
  if (found) *found = item->found;
  const size_t length = static_cast<size_t>(item->text.length());
  if (!buffer || length + 1 > size) return false;
  std::memcpy(buffer, item->text.c_str(), length + 1);
  return true;
}

// load returns false for a null buffer even when it has entered the item, so its result is ignored
// and the cache is asked again.
lookup_item* lookup_base_t::item_of(uint32_t key) {
  if (!cached(key)) load(key, nullptr, 0, nullptr);
  return cached(key);
}

lookup_item* lookup_base_t::cached(uint32_t key) const {
  const auto it = by_key.find(key);
  return it == by_key.end() ? nullptr : it->second;
}

// by_key holds plain pointers to items that the list owns, so it is emptied together with them; a
// leftover entry would point to freed memory.
void lookup_base_t::clear_items() {
  by_key.clear();
  clear_and_free();
}

namespace {

// The engine obtained here is a counted reference, released whether or not the name could be made.
bool column_name(uint32_t field_id, uint32_t type, char* buffer, uint32_t size) {
  harbelt_data2* engine = get_open_log_database();
  if (!engine) return false;
  const bool made = engine->format_column_name(field_id, type, buffer, size) == 0;
  engine->Release();
  return made;
}

}  // namespace

bool lookup_base_t::key_column_name(char* buffer, uint32_t size) {
  return column_name(key_field_id(), key_type(), buffer, size);
}

bool lookup_base_t::value_column_name(char* buffer, uint32_t size) {
  return column_name(value_field_id(), value_type(), buffer, size);
}

namespace {

// The name as a like pattern that matches it alone: each of the dialect's
// pattern characters stands in brackets, where it stands for itself.
std::string literal_pattern(const char* text) {
  // For example, "a*b" becomes "a[*]b", which matches the star itself instead of any run of
  // characters.
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p == '[' || *p == '*' || *p == '?' || *p == '#')
      out.append("[").append(1, *p).append("]");
    else
      out += *p;
  }
  return out;
}

}  // namespace

bool lookup_base_t::text_condition(const char* text, char* buffer, uint32_t size, bool in) {
  if (!text || !buffer) return false;
  char key_column[64], value_column[64];
  if (!key_column_name(key_column, sizeof key_column) ||
      !value_column_name(value_column, sizeof value_column))
    return false;
  // Names from DNS answers and rule names are outside input: quoted, and
  // matched as they are written.
  const std::string pattern = literal_pattern(text);
  // Sized for the worst case, in which every character is an apostrophe and gets doubled, plus the
  // NUL.
  std::vector<char> quoted(2 * pattern.size() + 1);
  if (quote_sql_text(pattern.c_str(), pattern.size(), quoted.data(), quoted.size()) < 0) return false;
  // " in %s" around " ( select ... )", as one format.
  constexpr const char* format = " %s  ( select %s from %s where %s like '%s' )";
  const char* relation = in ? "in" : "not in";
  // Measures first, so that a condition that does not fit leaves the buffer untouched instead of
  // cut off.
  const int n = std::snprintf(nullptr, 0, format, relation, key_column, table_name(), value_column,
                              quoted.data());
  if (n < 0 || static_cast<uint32_t>(n) + 1 > size) return false;
  std::snprintf(buffer, size, format, relation, key_column, table_name(), value_column,
                quoted.data());
  return true;
}

// Column names come from the engine, the rest of the statement from the derived class. Any step
// that fails leaves result at 0, the same answer as for a missing row.
int lookup_base_t::read_name(int32_t key_number, _string& text) {
  harbelt_data2* engine = get_open_log_database();
  if (!engine) return 0;
  char key_column[64], value_column[64];
  int result = 0;
  if (engine->format_column_name(key_field_id(), key_type(), key_column, sizeof key_column) == 0 &&
      engine->format_column_name(value_field_id(), value_type(), value_column,
                                 sizeof value_column) == 0) {
    char statement[512];
    int n = std::snprintf(statement, sizeof statement, "select %s from %s where %s=%d",
                          value_column, table_name(), key_column, key_number);
    uint32_t length = 0;
    // A truncated statement is not run: snprintf returns the full length, which is checked before
    // add_condition writes at that offset.
    if (n > 0 && static_cast<size_t>(n) < sizeof statement &&
        add_condition(statement + n, sizeof statement - static_cast<size_t>(n)) &&
        read_first_text(engine, statement, text, &length))
      result = length >= cache_read_size ? -1 : 1;
  }
  engine->Release();
  return result;
}

// Puts the item in both the owning tree and by_key, so the caller must not free it afterwards. It
// stays entered even when the return is false because the text was not copied.
bool lookup_base_t::enter(lookup_item* item, char* buffer, uint32_t size, uint8_t* found) {
  insert(item, item->key);
  by_key[item->key] = item;
  if (found) *found = item->found;
  const size_t length = static_cast<size_t>(item->text.length());
  if (!buffer || length + 1 > size) return false;
  std::memcpy(buffer, item->text.c_str(), length + 1);
  return true;
}
