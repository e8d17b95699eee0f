// One block of the string table: strings (n - 1) * 16 to (n - 1) * 16 + 15
// for block number n.
#pragma once

#include <string>

#include "base/compare.h"
#include "base/resources/rc_data.h"

struct _string_data_entry {
  _string_data_entry(DWORD id, std::u16string text) : id(id), text(std::move(text)) {}
  virtual ~_string_data_entry() = default;
  static void free(_string_data_entry* entry) { delete entry; }

  DWORD id;
  std::u16string text;
  bool changed = false;  // set by a script
};

class _string_data : public _rc_data {
 public:
  static constexpr DWORD strings_per_block = 16;
  using _rc_data::_rc_data;

  DWORD size() const override;
  BYTE* write(BYTE* dest, DWORD room) override;
  const BYTE* read(const BYTE* src, DWORD size) override;

  // First string id of the block.
  DWORD first_id() const { return (id.number() - 1u) * strings_per_block; }
  // Puts a text in place of the string with that id (which must lie in
  // this block); an id already present is replaced.
  void set(DWORD string_id, std::u16string text, bool changed);
  // The entry of a string id, or null when the string is empty.
  _string_data_entry* find(DWORD string_id) const;

  _list_map_t<_string_data_entry*, DWORD, cmp_unsigned, &_string_data_entry::free> entries;
};
