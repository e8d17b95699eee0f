// The tree nodes of the in-memory settings storage: names, value entries and
// subsections. Used by rule_storage_mem only.
#pragma once

#include <cstdint>

#include "base/compare.h"
#include "base/list.h"
#include "base/tree.h"

struct _entry_name;

// Root of the tree nodes; freed through the deleting destructor.
struct _base_entry {
  virtual ~_base_entry() = default;
  static void free(_base_entry* node) { delete node; }
};

// A value: its bytes in the storage's memory_block.
struct _entry : _base_entry {
  uint32_t offset = 0;
  uint32_t length = 0;
  _entry_name* owner = nullptr;
  // The handle and cursor value that names this entry (never 0 or -1), and
  // its node in the owner's entries, so that a position is found at once.
  uintptr_t id = 0;
  void* node = nullptr;

  virtual bool is_section() const { return false; }
};

using entry_names = _list_map_t<_entry_name*, const char*, cmp_string_nocase, &_base_entry::free>;

// A subsection: its names in case-insensitive order, owned.
struct _entry_section : _entry {
  entry_names names;
  bool is_section() const override { return true; }
};

// One name of a section with its entries in the order they were added.
struct _entry_name : _base_entry {
  char* name;  // the spelling it was created with, kept right after the node
  _list_t<_entry*, &_base_entry::free> entries;

  // A node and its text in one block.
  static _entry_name* make(const char* text, uint32_t length);
  ~_entry_name() override;
  static void operator delete(void* block) { ::operator delete(block); }

 private:
  explicit _entry_name(char* text) : name(text) {}
};
