// host_config: the active-content settings of one host pattern ("*", "@mail"
// or a site without "http://"): one state per item and whether the pattern
// is global. host_list: the site entries, one host_config each, kept in
// name order without regard to case. Used by the plug-in object, its rule
// push and its dialogs.
#pragma once

#include <cstdint>
#include <vector>

#include "base/compare.h"
#include "base/string.h"
#include "base/tree.h"
#include "interfaces/serializable_object.h"
#include "item_tables.h"

class host_config : public serializable_object {
 public:
  host_config() = default;
  // A site entry: as set_host(site, false) followed by parse_state_code.
  host_config(const char* site, const char* state_code);
  host_config(const host_config& other);
  host_config& operator=(const host_config&) = delete;
  virtual ~host_config() = default;

  // Frees the name and sets every state to 0; the global flag stays.
  void reset() override;
  // false when other is not a host_config.
  bool assign(const serializable_object* other) override;
  // 0 when name (exactly; two missing names are equal), states and flag
  // are the same; 1 otherwise and for another kind of object.
  int differs(const serializable_object* other) const override;
  // Resets, then reads "HostName" by its stored length and the 13 states
  // of "HostConfig" (52 bytes, little-endian; missing ones stay 0).
  bool load(rule_storage* storage, rule_storage::section section) override;
  bool store(rule_storage* storage, rule_storage::section section) const override;

  // Resets, then takes the name without a leading "http://" (any case), the
  // flag, and the table's default for every item.
  void set_host(const char* name, bool global);
  void reset_states_to_defaults();
  // The 13-character state code: each character sets its item's state when
  // that item allows it; a shorter, null or empty text leaves the rest at
  // the defaults; characters after the 13th are ignored.
  void parse_state_code(const char* text);
  // Up to size - 1 characters and a NUL; '#' for a state the item does not
  // allow.
  void write_state_code(char* buffer, size_t size) const;
  int get_state(int item) const { return item >= 0 && item < kItemCount ? states[item] : 0; }
  // All 13 states in item order.
  const int32_t* get_states() const { return states; }
  // Not checked against the allowed states.
  void set_state(int item, int state) {
    if (item >= 0 && item < kItemCount) states[item] = state;
  }
  // The allowed state of that value for the item, or null.
  const state_record* find_state(int item, int state) const;
  const item_record* get_item_table() const { return item_table(global); }

  // Null when it has none.
  const char* get_name() const { return name.data; }
  // Keeps the states and the flag.
  void set_name(const char* text) { name.assign(text); }
  bool is_global() const { return global; }

  // The release function of host_list.
  static void free(host_config* config);

 private:
  _string name;
  int32_t states[kItemCount] = {};
  uint8_t global = 0;
};

// A site text without a leading "http://" (any case): the form in which
// site entries are kept, so every look-up of a requested address takes it.
// Null stays null.
const char* without_scheme(const char* site);

// Site names that an .ini key and a rule record can hold: after an optional
// "http://" (any case), 1 to 1016 bytes, none below 0x21 nor 0x7F nor '=',
// not beginning with '_', ';' or '['. Other names are outside input that
// could break the settings file or the host's record: refused.
bool is_acceptable_site_name(const char* name);

// The list's key order runs from the smallest name (the tree walks its
// comparator's larger side first).
int cmp_site_key(const char* node_key, const char* key);

class host_list : public serializable_object {
 public:
  using map = _list_map_t<host_config*, const char*, cmp_site_key, host_config::free>;
  using node = map::node;

  host_list() = default;
  host_list(const host_list&) = delete;
  host_list& operator=(const host_list&) = delete;
  virtual ~host_list() = default;

  // Frees every entry.
  void reset() override { entries.clear_and_free(); }
  // Deep copy of another host_list; false for another kind of object.
  bool assign(const serializable_object* other) override;
  // The difference of the counts, else the first entry that differs.
  int differs(const serializable_object* other) const override;
  // One "host" section per entry; a stored name no entry may carry is
  // skipped.
  bool load(rule_storage* storage, rule_storage::section section) override;
  bool store(rule_storage* storage, rule_storage::section section) const override;

  // Takes the entry over; an entry of the same name (without regard to
  // case) is freed and replaced. An entry whose name is not acceptable is
  // freed and refused (null).
  host_config* insert(host_config* config);
  // Takes the entries over as insert would one by one, in their order (a
  // later name replaces an earlier one of the same name); into an empty
  // list at once, sorted. Their names must be acceptable.
  void insert_all(std::vector<host_config*>& fresh);
  // A new site entry with default states, or null for a refused name.
  host_config* add_site(const char* name);
  host_config* find(const char* name) const;
  // The entry's place in the walk, or null.
  node* find_node(const char* name) const { return name ? entries.find(name) : nullptr; }
  bool remove(const char* name) { return name && entries.remove(name); }
  int count() const { return entries.count; }
  // The walk in name order; next gives null after the last.
  node* first() const { return entries.first(); }
  static node* next(node* at) { return map::next(at); }

 private:
  map entries;
};
