// Lookups in the table cache, table descriptors and the settings entries of tables and columns.
#include "connection/table_cache.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "module/engine_ini.h"

// Searches the cached lists from front to back, copies records into client descriptors, fills
// records from their settings entries and finds the table a statement reads. The lookups return
// pointers to the cached records themselves, valid only while the entry stays in its list. They
// clear the node argument first, so it is null whenever nothing is found.
raw_table_info* find_table(const table_list& tables, const char* name, table_node** node) {
  if (node) *node = nullptr;
  if (!name) return nullptr;
  for (table_node* n = tables.first; n; n = n->next) {
    if (strcasecmp(n->data->name, name) == 0) {
      if (node) *node = n;
      return n->data;
    }
  }
  return nullptr;
}

raw_column_info* find_column(const raw_table_info* table, const char* name, column_node** node) {
  if (node) *node = nullptr;
  if (!table || !name) return nullptr;
  for (column_node* n = table->columns.first; n; n = n->next) {
    if (strcasecmp(n->data->name, name) == 0) {
      if (node) *node = n;
      return n->data;
    }
  }
  return nullptr;
}

raw_column_info* find_column_by_id(const raw_table_info* table, int32_t field_id, column_node** node) {
  if (node) *node = nullptr;
  if (!table) return nullptr;
  for (column_node* n = table->columns.first; n; n = n->next) {
    if (n->data->field_id == field_id) {
      if (node) *node = n;
      return n->data;
    }
  }
  return nullptr;
}

namespace {

// Copies what fits and always terminates within the client's buffer: a
// client that reads the text as a C string never runs past its buffer.
void copy_limited(char* dst, uint32_t size, const char* src) {
  if (!dst || !size) return;
  size_t len = std::strlen(src);
  if (len >= size) len = size - 1;
  std::memcpy(dst, src, len);
  dst[len] = '\0';
}

}  // namespace

bool fill_table_descriptor(const raw_table_info* table, table_descriptor* d, uint32_t flags) {
  if (!table || !d) return false;
  if ((flags & table_flag::name) && d->name) copy_limited(d->name, d->name_size, table->name);
  if (flags & table_flag::limits) {
    d->zero_a = 0;
    d->zero_b = 0;
    d->first_limit = table->first_limit;
    d->second_limit = table->second_limit;
  }
  if (flags & table_flag::columns) {
    // With null columns only the count is set, so a client can size its array first. The array
    // needs room for every cached column, since column_count is written here and not read as a
    // limit.
    d->column_count = static_cast<uint32_t>(table->columns.count);
    if (d->columns) {
      column_descriptor* out = d->columns;
      for (column_node* n = table->columns.first; n; n = n->next, ++out) {
        copy_limited(out->caption, out->caption_size, n->data->caption);
        out->field_id = n->data->field_id;
        out->type_code = n->data->type_code;
        out->flags = n->data->flags;
      }
    }
  }
  return true;
}

void read_purge_entry(raw_table_info* table) {
  apply_purge_value(table, ini_peek_string("PurgeTable", table->name, "", 1024).c_str());
}

// The name must be set before the call: it supplies the field id and type code and is also the key
// of the entry.
void read_column_entry(raw_column_info* column) {
  parse_column_name(column);
  apply_column_value(column, ini_peek_string("ColumnInfo", column->name, "", 1024).c_str());
}

_string table_of_statement(const char* statement) {
  std::string text = statement ? statement : "";
  // Comments go first, as long as each "/*" has its own later "*/".
  size_t from = 0;
  while (true) {
    size_t open = text.find("/*", from);
    size_t close = text.find("*/", from);
    if (open == std::string::npos || close == std::string::npos || close < open) break;
    close = text.find("*/", open + 2);
    if (close == std::string::npos) break;
    text.erase(open, close + 2 - open);
    from = open;
  }
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  size_t b = 0, e = text.size();
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  text = text.substr(b, e - b);
  // The lowered copy has the same length, so positions found in it also hold in text, and the name
  // is returned in its original letter case.
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.find("select ") == std::string::npos) return _string(text.c_str());
  size_t at = lower.find(" from ");
  if (at == std::string::npos) return _string("");
  // Skips the six characters of " from ". In "SELECT * FROM trades WHERE id=1" the match is at 8,
  // the name starts at 14 and ends before 20, giving "trades".
  at += 6;
  while (at < text.size() && blank(text[at])) ++at;
  size_t end = at;
  while (end < text.size() && !blank(text[end])) ++end;
  return _string(text.substr(at, end - at).c_str());
}
