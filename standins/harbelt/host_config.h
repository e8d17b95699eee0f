// The host's configuration service: two settings storages (kinds 0 and 1)
// kept in memory while the host runs and saved to files of the machine root
// between runs.
#pragma once

#include <memory>
#include <string>

#include "interfaces/host_services.h"
#include "plugin_fw/storage/rule_storage_mem.h"

// A settings storage that reads itself from and writes itself to a file.
class config_storage : public rule_storage_mem {
 public:
  // Adds what the file holds; false when the file is missing or not a
  // whole configuration (what was read before the fault stays).
  bool load(const std::string& path);
  // Writes the whole tree; false when the file could not be written.
  bool save(const std::string& path) const;
};

class host_config_files : public host_config_service {
 public:
  // folder: where the two files live (the machine root).
  explicit host_config_files(std::string folder);
  ~host_config_files();
  host_config_files(const host_config_files&) = delete;
  host_config_files& operator=(const host_config_files&) = delete;

  rule_storage* configuration() override { return kinds[0]; }
  rule_storage* second_configuration() override { return kinds[1]; }
  // The default configuration of --default-config, or null.
  rule_storage* default_configuration() override { return default_kind; }
  int has_default_configuration() override { return default_kind ? 1 : 0; }

  // Writes both storages to their files; false when one failed.
  bool save() const;
  std::string file_of(int kind) const;
  // Whether the kind's file exists (a run before this one saved it).
  bool has_saved(int kind) const;
  // Reads the default configuration from a file of the same form; false
  // (and none) when it is missing or damaged. A root without a saved
  // configuration starts from it.
  bool load_default(const std::string& path);
  // Whether the configuration of kind 0 is the default's copy: no run saved
  // one on this root.
  bool starts_from_default() const { return from_default; }

 private:
  std::string folder;
  config_storage* kinds[2] = {};  // each holds the host's reference
  config_storage* default_kind = nullptr;
  bool from_default = false;
};
