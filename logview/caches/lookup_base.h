// The caches that turn a 32-bit number into a name from an engine table:
// lookup_base_t holds the items and builds the statements; ip_dns_cache
// names addresses from "dns_entries", context_reason_cache names reason
// codes from the built-in reasons and "context_reason".
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "base/compare.h"
#include "base/string.h"
#include "base/tree.h"
#include "interfaces/harbelt_data.h"

struct lookup_item {
  uint32_t key = 0;
  _string text;
  uint8_t found = 0;  // the text names the key (from the database or built in)
};
void lookup_item_free_func(lookup_item* item);

class lookup_base_t
    : public _list_map_t<lookup_item*, uint32_t, cmp_unsigned, lookup_item_free_func> {
 public:
  ~lookup_base_t() override = default;
  virtual const char* table_name() = 0;
  virtual uint32_t key_type() = 0;
  virtual uint32_t key_field_id() = 0;
  virtual uint32_t value_type() = 0;
  virtual uint32_t value_field_id() = 0;
  // Appends to a select statement; the base appends nothing.
  virtual bool add_condition(char* buffer, size_t size) { return true; }
  // Makes and enters the item of a key the cache lacks; copies its text when
  // it fits. False when it cannot, or the text does not fit.
  virtual bool load(uint32_t key, char* buffer, uint32_t size, uint8_t* found) = 0;

  // The key's text from the cache, else loaded; copied when it fits.
  bool get_text(uint32_t key, char* buffer, uint32_t size, uint8_t* found);
  // The column names through the open engine; false without one.
  bool key_column_name(char* buffer, uint32_t size);
  bool value_column_name(char* buffer, uint32_t size);
  // " in ( select <key> from <table> where <value> like '<text>' )", or
  // " not in ...", with the text's apostrophes doubled; false without an
  // open engine, when a column name cannot be made or it does not fit.
  bool text_condition(const char* text, char* buffer, uint32_t size, bool in);
  // The item of a key, loading it; null when it cannot be had.
  lookup_item* item_of(uint32_t key);
  // The cached item of a key; null when the cache lacks it.
  lookup_item* cached(uint32_t key) const;
  // Frees every item.
  void clear_items();

 protected:
  // Reads the value column of the key's row (key as a signed decimal) with
  // add_condition; 1 found (text set), 0 no row or no open engine, -1 a
  // text of 4096 bytes or more.
  int read_name(int32_t key_number, _string& text);
  // Enters an item and copies its text when it fits.
  bool enter(lookup_item* item, char* buffer, uint32_t size, uint8_t* found);

 private:
  // The tree's items again by hash: a grid repaints thousands of cells, and
  // a hit must cost about what a hash look-up costs.
  std::unordered_map<uint32_t, lookup_item*> by_key;
};

// IPv4 addresses (as stored: the first octet in the first byte) to host
// names.
class ip_dns_cache : public lookup_base_t {
 public:
  const char* table_name() override;
  uint32_t key_type() override;
  uint32_t key_field_id() override;
  uint32_t value_type() override;
  uint32_t value_field_id() override;
  bool load(uint32_t key, char* buffer, uint32_t size, uint8_t* found) override;
  // A name from the database selects every address with that name;
  // otherwise "=<n>" or "<>n" with the address as the log stores it.
  bool get_operand(uint32_t address, bool equal, char* buffer, uint32_t size);
};

// Reason codes to rule names.
class context_reason_cache : public ip_dns_cache {
 public:
  const char* table_name() override;
  uint32_t key_type() override;
  uint32_t key_field_id() override;
  uint32_t value_type() override;
  uint32_t value_field_id() override;
  bool add_condition(char* buffer, size_t size) override;
  bool load(uint32_t key, char* buffer, uint32_t size, uint8_t* found) override;
  // As the address's, with the code itself in "=<n>" or "<>n".
  bool get_operand(uint32_t code, bool equal, char* buffer, uint32_t size);
};

// The firewall's built-in reasons (codes 0 and below) with their string
// ids, searched from the top.
struct predefined_reason {
  int32_t code;
  uint32_t string_id;
};
const predefined_reason* predefined_reasons(size_t* count);
// The first row of a code; null when the table lacks it.
const predefined_reason* find_predefined_reason(int32_t code);
