// The in-memory resource objects of a module while it translates its
// resources: one object per resource, able to read its resource form, tell
// the size of that form, adapt to the language and write it back.
#pragma once

#include <vector>

#include "base/resources/res_id.h"
#include "base/tree.h"

class _rc_data {
 public:
  explicit _rc_data(res_id id) : id(std::move(id)) {}
  _rc_data(const _rc_data&) = delete;
  _rc_data& operator=(const _rc_data&) = delete;
  virtual ~_rc_data() = default;

  // Bytes that write will produce at most.
  virtual DWORD size() const = 0;
  // Adapts the object to the language before it is written.
  virtual bool prepare(const char* language) { return false; }
  // Writes the resource form; returns the position after it.
  virtual BYTE* write(BYTE* dest, DWORD room) = 0;
  // Fills the object from its resource form; returns the position after
  // what it read, or null when the form is cut short or malformed.
  virtual const BYTE* read(const BYTE* src, DWORD size) = 0;

  static void free(_rc_data* data) { delete data; }

  res_id id;
  // During the rewrite: the data entry that still waits for the offset.
  BYTE* entry = nullptr;
};

using rc_data_map = _list_map_t<_rc_data*, res_id, _res_cmp_id, &_rc_data::free>;

// One resource type and everything of it.
class _resource_directory : public _rc_data {
 public:
  using _rc_data::_rc_data;
  DWORD size() const override { return 24 + 8 * static_cast<DWORD>(items.count); }
  BYTE* write(BYTE* dest, DWORD) override { return dest; }
  const BYTE* read(const BYTE* src, DWORD) override { return src; }

  // Owns its resources; an id inserted again replaces the old object.
  rc_data_map items;
};

// A resource kept as opaque bytes.
class _resource_data : public _rc_data {
 public:
  using _rc_data::_rc_data;
  DWORD size() const override { return static_cast<DWORD>(bytes.size()); }
  // Too little room writes nothing.
  BYTE* write(BYTE* dest, DWORD room) override;
  const BYTE* read(const BYTE* src, DWORD size) override;

  std::vector<BYTE> bytes;
};
