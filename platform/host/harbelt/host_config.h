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

class host_config : public host_config_service {
 public:
  // folder: where the two files live (the machine root).
  explicit host_config(std::string folder);
  ~host_config();
  host_config(const host_config&) = delete;
  host_config& operator=(const host_config&) = delete;

  rule_storage* configuration() override { return kinds[0]; }
  rule_storage* second_configuration() override { return kinds[1]; }

  // Writes both storages to their files; false when one failed.
  bool save() const;
  std::string file_of(int kind) const;

 private:
  std::string folder;
  config_storage* kinds[2] = {};  // each holds the host's reference
};
