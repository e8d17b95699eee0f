// The process cache: program paths by process identifier.
#include "caches/process_cache.h"

#include <cstdio>
#include <cstring>

#include "base/ini.h"
#include "base/module_path.h"
#include "caches/cache_query.h"
#include "caches/cache_state.h"
#include "interfaces/lookup_tables.h"
#include "module/engine_binding.h"
#include "module/log_module.h"
#include "module/resource_ids.h"

// Turns process identifiers into names, asking the database only for an identifier the tree does
// not hold yet. get_name looks in items and calls load on a miss; load keeps either the database's
// text or a fallback name, so an unlisted process is not queried again until clear. Callers get
// copies in their own buffers, never pointers into the tree. get_operand uses neither the tree nor
// the database.
void process_item_free_func(process_item* item) {
  delete item;
}

bool show_na_process() {
  cache_state& s = caches_state();
  if (s.show_na_read) return s.show_na;
  const std::string ini = module_folder(nullptr) + "harbelt.ini";
  char value[20] = {};
  GetPrivateProfileStringA("Interface", "ShowNAProcess", "", value, sizeof value, ini.c_str());
  s.show_na = ini_text::parse_bool(value) != 0;
  s.show_na_read = true;
  return s.show_na;
}

process_item* process_cache::load(const GUID& id) {
  char pattern[40];
  guid_to_pattern(id, pattern);
  char statement[160];
  std::snprintf(statement, sizeof statement, "select fld_%u_%u from %s where fld_%u_%u LIKE '%s'",
                process_table::path_field, process_table::path_type, process_table::name,
                process_table::id_field, process_table::id_type, pattern);
  _string text;
  uint32_t length = 0;
  harbelt_data2* engine = get_log_database();
  const bool read = read_first_text(engine, statement, text, &length);
  release_log_database(engine);
  auto* item = new process_item;
  item->id = id;
  if (read) {
    // A text this long is refused before anything is inserted, so the next get_name for the
    // identifier runs the query again.
    if (length >= cache_read_size) {
      delete item;
      return nullptr;
    }
    item->name = std::move(text);
    item->found = 1;
  } else {
    // found stays 0 here, which lets a caller of get_name tell this fallback from a name the
    // database gave.
    item->name = show_na_process() ? load_string_resource(IDS_PROCESS_NA) : _string("SYSTEM");
  }
  items.insert(item, id);
  return item;
}

bool process_cache::get_name(const GUID& id, char* buffer, uint32_t size, uint8_t* found) {
  auto* node = items.find(id);
  process_item* item = node ? node->value : load(id);
  if (!item) return false;
  // Set before the size check, so the caller learns the flag even when the name does not fit.
  if (found) *found = item->found;
  const size_t length = static_cast<size_t>(item->name.length());
  // The extra byte is the terminator: "SYSTEM" needs a size of at least 7.
  if (!buffer || length + 1 > size) return false;
  std::memcpy(buffer, item->name.c_str(), length + 1);
  return true;
}

bool process_cache::get_operand(const GUID& id, bool equal, char* buffer, uint32_t size) {
  if (!buffer) return false;
  char pattern[40];
  guid_to_pattern(id, pattern);
  // The pattern has at most 39 characters and the longer wording adds 12, so 64 bytes hold either
  // form.
  char operand[64];
  int n = std::snprintf(operand, sizeof operand, equal ? " like '%s'" : " not like '%s'", pattern);
  if (n < 0 || static_cast<uint32_t>(n) + 1 > size) return false;
  std::memcpy(buffer, operand, static_cast<size_t>(n) + 1);
  return true;
}
