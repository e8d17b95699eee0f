// The configuration store over the firewall host's binary configuration
// file: the framework's in-memory tree, loaded from the file and written
// back. The engine settings read the corporate server from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin_fw/storage/rule_storage_mem.h"

struct cfg_node;

class rule_storage_cfg : public rule_storage_mem {
 public:
  rule_storage_cfg() = default;
  // Written back when changed.
  ~rule_storage_cfg() override;

  int delete_section(section handle, unsigned what) override;
  int get_value(const char* path, section handle, void* buffer, unsigned size, unsigned* out_size,
                unsigned flags, cursor* position) override;
  int set_value(const char* path, section handle, const void* data, unsigned size,
                unsigned flags) override;
  int delete_value(const char* name, section handle) override;
  int flush() { return 1; }

  // Follows a "\"-separated path of sections; with flag 1 creates them.
  section open_path(const char* path, section parent, unsigned flags);

  void set_file_path(const char* path);
  const char* file_path() const { return path_.c_str(); }
  bool changed() const { return changed_; }
  void set_changed(bool changed) { changed_ = changed; }

  // A missing file loads as an empty store; every failure leaves one.
  bool load();
  bool store();
  // Moves every value into a fresh data block in tree order.
  bool compact();

  // The file's bytes: parse empties the store first and again on failure.
  bool parse(const uint8_t* bytes, size_t size);
  bool serialize(std::vector<uint8_t>& out) const;

 private:
  void build(_entry_section* in, const cfg_node& from);

  bool changed_ = false;
  std::string path_;
};
