// The host configuration file's tree as read or about to be written:
// sections, names in file order and values as offsets into the data block.
// Used by rule_storage_cfg's reader and writer only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct cfg_child;

struct cfg_node {
  bool section = false;
  uint32_t offset = 0;
  uint32_t length = 0;
  std::vector<cfg_child> children;  // sections only
};

// One name and its entries in order.
struct cfg_child {
  std::string name;
  std::vector<cfg_node> entries;
};

// Reads a whole file: the data block (combined back from version 3 on) and
// the root. False on any violation: every offset and length inside the
// block, every name in the table, nesting bounded, the input consumed.
bool decode_cfg(const uint8_t* bytes, size_t size, std::vector<uint8_t>& data, cfg_node& root);
// Writes version 3 of a tree (its root a section) whose values lie in data;
// false when a name is longer than the reader takes.
bool encode_cfg(const cfg_node& root, const uint8_t* data, uint32_t data_length, std::vector<uint8_t>& out);
