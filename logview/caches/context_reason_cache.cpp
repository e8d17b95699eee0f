// Reason texts: the firewall's built-in reasons, then the engine's table "context_reason".
#include <cstdio>
#include <cstring>
#include <iterator>

#include "caches/lookup_base.h"
#include "interfaces/lookup_tables.h"
#include "module/log_module.h"
#include "module/resource_ids.h"

namespace {

// As the firewall lists them; later rows of a code already listed are never
// reached by a search from the top.
constexpr predefined_reason reasons[] = {
    {0, IDS_REASON_UNDEFINED_RULE},      {-1, IDS_REASON_DELETE_ALL},
    {-2, IDS_REASON_ALLOW_ALL},          {-3, IDS_REASON_BLOCK_ALL},
    {-4, IDS_REASON_LEARNING},           {-5, IDS_REASON_ALLOW_NETBIOS},
    {-6, IDS_REASON_ALLOW_ICMP_10},      {-7, IDS_REASON_ICMP},
    {-8, IDS_REASON_BLOCK_NETBIOS},      {-9, IDS_REASON_ALLOW_ONCE},
    {-10, IDS_REASON_BLOCK_ONCE},        {-11, IDS_REASON_TRUSTED_ZONE},
    {-12, IDS_REASON_ESTABLISHED_TCP},   {-13, IDS_REASON_STEALTH_RST},
    {-14, IDS_REASON_NETBIOS_BROADCAST}, {-15, IDS_REASON_NON_LOCAL},
    {-16, IDS_REASON_TRANSIT},           {-17, IDS_REASON_DEFINING},
    {-18, IDS_REASON_DISABLE_MODE},      {-19, IDS_REASON_LOCALHOST},
    {-20, IDS_REASON_CLOSED_PORT},       {-21, IDS_REASON_SYSTEM_PORT},
    {-22, IDS_REASON_COMPONENT_CONTROL}, {-32, IDS_REASON_FTP_DATA},
    {-31, IDS_REASON_COMPONENT_CONTROL}, {-22, IDS_REASON_COMPONENT_CONTROL},
    {-41, IDS_REASON_PUBLISHER},         {-38, IDS_REASON_SOPHOS},
    {-42, IDS_REASON_CLOSING_COMPLETED}, {-39, IDS_REASON_BLOCK_RAWSOCKET},
    {-40, IDS_REASON_ALLOW_RAWSOCKET},   {-43, IDS_REASON_FRAGMENTS},
};

}  // namespace

// The count is optional; the rows returned are the static table, which the caller must not free.
const predefined_reason* predefined_reasons(size_t* count) {
  if (count) *count = std::size(reasons);
  return reasons;
}

// A linear search that stops at the first match: code -22 gives its first row, and a positive code
// such as 5 gives null, which sends load on to the database.
const predefined_reason* find_predefined_reason(int32_t code) {
  for (const auto& row : reasons)
    if (row.code == code) return &row;
  return nullptr;
}

const char* context_reason_cache::table_name() {
  return reason_table::name;
}
uint32_t context_reason_cache::key_type() {
  return reason_table::code_type;
}
uint32_t context_reason_cache::key_field_id() {
  return reason_table::code_field;
}
uint32_t context_reason_cache::value_type() {
  return reason_table::text_type;
}
uint32_t context_reason_cache::value_field_id() {
  return reason_table::text_field;
}

// Called by read_name with the end of its statement and the room left there, so the text starts
// with a blank and " and". When the text and its NUL do not fit, nothing is written and the query
// is given up.
bool context_reason_cache::add_condition(char* buffer, size_t size) {
  char condition[64];
  std::snprintf(condition, sizeof condition, " and fld_%u_%u <> null", reason_table::rule_field,
                reason_table::rule_type);
  const size_t n = std::strlen(condition);
  if (n + 1 > size) return false;
  std::memcpy(buffer, condition, n + 1);
  return true;
}

// Tries the built-in table first, then the database, then a numbered placeholder. Whichever text
// results is entered in the cache, so later calls for the key skip this work until the items are
// cleared.
bool context_reason_cache::load(uint32_t key, char* buffer, uint32_t size, uint8_t* found) {
  auto* item = new lookup_item;
  item->key = key;
  // Codes travel as unsigned keys: 4294967293 is the code -3, and both the table search and the
  // statement need the signed form.
  const int32_t code = static_cast<int32_t>(key);
  if (const predefined_reason* row = find_predefined_reason(code)) {
    item->text = load_string_resource(row->string_id);
    item->found = 1;
    return enter(item, buffer, size, found);
  }
  _string name;
  const int read = read_name(code, name);
  if (read != 0) {
    // A rule name of 4096 bytes or more shows as nothing.
    item->text = read > 0 ? std::move(name) : _string("");
    item->found = 1;
  } else {
    // Without a row or an open engine, the text is the word from the resources and the number,
    // such as code 7 followed by " 7" after that word. found stays 0, which makes get_operand
    // compare by number.
    char text[300];
    std::snprintf(text, sizeof text, "%s %d", load_string_resource(IDS_REASON).c_str(), code);
    item->text = text;
  }
  return enter(item, buffer, size, found);
}

// Builds the right-hand side of a comparison with the reason column. Built-in and unnamed codes
// compare by number: -3 gives "=-3", or "<>-3" when equal is false.
bool context_reason_cache::get_operand(uint32_t code, bool equal, char* buffer, uint32_t size) {
  if (!buffer) return false;
  lookup_item* item = item_of(code);
  if (!item) return false;
  // A rule name from the database selects every code with that name.
  if (item->found && !find_predefined_reason(static_cast<int32_t>(code)))
    return text_condition(item->text.c_str(), buffer, size, equal);
  // The longest operand, "<>-2147483648", takes 14 bytes with its NUL.
  char operand[24];
  int n =
      std::snprintf(operand, sizeof operand, equal ? "=%d" : "<>%d", static_cast<int32_t>(code));
  if (n < 0 || static_cast<uint32_t>(n) + 1 > size) return false;
  std::memcpy(buffer, operand, static_cast<size_t>(n) + 1);
  return true;
}
