// One host pattern's settings: identity, state codes and comparison.
#include "host_config.h"

#include <cstring>

// Converts one host pattern's item states to and from a short text, and copies and compares
// patterns. Names pass through without_scheme, which returns a pointer into its argument and
// copies nothing. The global flag selects the item table that supplies defaults and allowed
// states, so it has to be set before the states are filled. Parsing uses a character map built
// once per table, while writing searches the item's allowed states.
const char* without_scheme(const char* site) {
  constexpr char kScheme[] = "http://";
  constexpr size_t kSchemeLength = sizeof kScheme - 1;
  return site && _strnicmp(site, kScheme, kSchemeLength) == 0 ? site + kSchemeLength : site;
}

host_config::host_config(const host_config& other) : name(other.name), global(other.global) {
  std::memcpy(states, other.states, sizeof states);
}

void host_config::reset() {
  name.clear();
  std::memset(states, 0, sizeof states);
}

bool host_config::assign(const serializable_object* other) {
  // A null other also ends up here as null, and gives false.
  const auto* config = dynamic_cast<const host_config*>(other);
  if (!config) return false;
  if (config == this) return true;
  name = config->name;
  std::memcpy(states, config->states, sizeof states);
  global = config->global;
  return true;
}

int host_config::differs(const serializable_object* other) const {
  const auto* config = dynamic_cast<const host_config*>(other);
  if (!config) return 1;
  const char* a = name.data;
  const char* b = config->name.data;
  // The first test makes sure that both names exist or neither does, so strcmp never sees a null.
  // Case counts here, unlike in the list's look-up.
  if ((a == nullptr) != (b == nullptr) || (a && std::strcmp(a, b) != 0)) return 1;
  if (std::memcmp(states, config->states, sizeof states) != 0) return 1;
  return global != config->global ? 1 : 0;
}

void host_config::set_host(const char* host, bool is_global) {
  // Clears the old name first, so host must not point into this entry's own name.
  reset();
  if (host) name.assign(without_scheme(host));
  global = is_global ? 1 : 0;
  reset_states_to_defaults();
}

void host_config::reset_states_to_defaults() {
  const item_record* table = get_item_table();
  for (int i = 0; i < kItemCount; ++i)
    if (table[i].allowed_count > 0) states[i] = table[i].default_state;
}

namespace {

// Per item, the state each code character gives (-1: not allowed), so that
// a settings file of many sites is read without a search per character.
struct code_map {
  int8_t state[kItemCount][256];

  explicit code_map(const item_record* table) {
    // Filling every byte with 0xFF makes each int8_t -1; 0 would not do as a marker, since it is
    // the state use_default.
    std::memset(state, -1, sizeof state);
    for (int i = 0; i < kItemCount; ++i)
      for (int s = 0; s < table[i].allowed_count; ++s)
        state[i][static_cast<unsigned char>(table[i].allowed[s]->code)] =
            static_cast<int8_t>(table[i].allowed[s]->value);
  }
};

const code_map& code_map_of(bool global) {
  // Built on the first call and shared afterwards; initialization of local statics is thread-safe
  // in C++11 and later.
  static const code_map global_map(item_table(true)), site_map(item_table(false));
  return global ? global_map : site_map;
}

}  // namespace

host_config::host_config(const char* site, const char* state_code) {
  if (site) name.assign(without_scheme(site));
  parse_state_code(state_code);
}

// For a site entry "13" sets item 0 to permit (3) and item 1 to block (2); the other items get
// use_default.
void host_config::parse_state_code(const char* text) {
  const item_record* table = get_item_table();
  const code_map& codes = code_map_of(global != 0);
  for (int i = 0; i < kItemCount; ++i) {
    states[i] = table[i].default_state;
    // The pointer stays on the closing NUL, so all remaining items keep their defaults.
    if (!text || !*text) continue;
    // The cast keeps bytes above 0x7F from becoming negative indexes. A character the item does
    // not allow, such as '2' in a site entry, still uses up its place.
    if (const int8_t state = codes.state[i][static_cast<unsigned char>(*text)]; state >= 0) states[i] = state;
    ++text;
  }
}

void host_config::write_state_code(char* buffer, size_t size) const {
  if (!buffer || size == 0) return;
  size_t i = 0;
  // One byte is reserved for the NUL: a complete code needs a buffer of 14, and a size of 5 yields
  // four characters.
  for (; i + 1 < size && i < static_cast<size_t>(kItemCount); ++i) {
    const state_record* state = find_state(static_cast<int>(i), states[i]);
    buffer[i] = state ? state->code : '#';
  }
  buffer[i] = '\0';
}

const state_record* host_config::find_state(int item, int state) const {
  if (item < 0 || item >= kItemCount) return nullptr;
  const item_record& row = get_item_table()[item];
  for (int s = 0; s < row.allowed_count; ++s)
    if (row.allowed[s]->value == state) return row.allowed[s];
  return nullptr;
}

void host_config::free(host_config* config) {
  delete config;
}

bool is_acceptable_site_name(const char* name) {
  if (!name) return false;
  name = without_scheme(name);
  const size_t length = std::strlen(name);
  if (length == 0 || length > 1016) return false;
  if (name[0] == '_' || name[0] == ';' || name[0] == '[') return false;
  // Read as unsigned, so bytes from 0x80 up pass; as signed values they would fall below 0x21.
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c; ++c)
    if (*c < 0x21 || *c == 0x7F || *c == '=') return false;
  return true;
}
