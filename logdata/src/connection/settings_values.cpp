// The values of the engine's settings entries: a table's [PurgeTable] limits
// and description, a column's [ColumnInfo] caption and flags, and the field
// id and type code in a column's name.
#include "connection/settings_values.h"

#include <cstdlib>
#include <cstring>
#include <string>

// Turns the text of settings entries and column names into fields of the cached records. Each
// function reads from left to right and stops at the first missing part, leaving the remaining
// fields as they were, so a short value changes only what it contains. "30, 5000, Trades" sets the
// limits 30 and 5000 and the description "Trades".
void apply_purge_value(raw_table_info* table, const char* value) {
  std::string text = value ? value : "";
  if (text.empty()) return;
  size_t comma = text.find(',');
  table->first_limit = std::atoi(text.substr(0, comma).c_str());
  if (comma == std::string::npos) return;
  std::string rest = text.substr(comma + 1);
  size_t comma2 = rest.find(',');
  table->second_limit = std::atoi(rest.substr(0, comma2).c_str());
  if (comma2 == std::string::npos) return;
  // Everything after the second comma belongs to the description, further commas included; only
  // one leading blank is dropped.
  std::string description = rest.substr(comma2 + 1);
  if (!description.empty() && description[0] == ' ') description.erase(0, 1);
  // An overlong description is ignored, not cut, so the old one stays.
  if (!description.empty() && description.size() <= 255)
    std::memcpy(table->description, description.c_str(), description.size() + 1);
}

void parse_column_name(raw_column_info* column) {
  std::string name = column->name;
  size_t first = name.find('_');
  if (first == std::string::npos) return;
  size_t second = name.find('_', first + 1);
  if (second == std::string::npos) return;
  // With no third underscore the count below is huge, and substr stops at the end of the name:
  // "fld_12_3" gives field id 12 and type code 3.
  size_t third = name.find('_', second + 1);
  column->field_id = std::atoi(name.substr(first + 1, second - first - 1).c_str());
  column->type_code = static_cast<uint32_t>(std::strtoul(name.substr(second + 1, third - second - 1).c_str(), nullptr, 10));
}

void apply_column_value(raw_column_info* column, const char* value) {
  std::string text = value ? value : "";
  if (text.empty()) return;
  size_t comma = text.find(',');
  std::string caption = text.substr(0, comma);
  // Unlike a description, an overlong caption is cut to fit.
  if (caption.size() > sizeof column->caption - 1) caption.resize(sizeof column->caption - 1);
  std::memcpy(column->caption, caption.c_str(), caption.size() + 1);
  if (comma == std::string::npos) return;
  std::string flags = text.substr(comma + 1);
  size_t next = flags.find(',');
  if (next != std::string::npos) flags.resize(next);
  const char* start = flags.c_str();
  while (*start == ' ' || *start == '\t') ++start;
  char* end = nullptr;
  unsigned long parsed = std::strtoul(start, &end, 16);
  // Without a hex digit strtoul leaves end at start and the flags stay; "1F" sets 31.
  if (end != start) column->flags = static_cast<uint32_t>(parsed);
}
