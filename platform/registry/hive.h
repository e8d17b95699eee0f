// A registry hive in memory: a tree of keys holding typed values, and its
// byte form on disk.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hb::reg {

// Names compare without case; the folded form is the lookup key, the stored
// name keeps its first spelling.
std::string fold(std::string_view name);

struct value {
  std::string name;
  uint32_t type = 0;
  std::string data;
};

struct key {
  std::string name;
  uint64_t last_write = 0;  // FILETIME units
  std::vector<value> values;  // in creation order, as enumeration returns them
  std::map<std::string, std::unique_ptr<key>> subkeys;  // by folded name

  const value* find_value(std::string_view name) const;
  value* find_value(std::string_view name);
  const key* find_subkey(std::string_view name) const;
  key* find_subkey(std::string_view name);
};

// The current time in FILETIME units (100 ns since 1601).
uint64_t filetime_now();

std::string serialize(const key& root);
// Null when the bytes are not a hive.
std::unique_ptr<key> parse(std::string_view bytes);

}  // namespace hb::reg
