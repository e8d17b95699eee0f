// The configuration of services where the platform keeps it: HKLM
// "SYSTEM\CurrentControlSet\Services\<name>" in the root's registry.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace hb::svc {

struct service_config {
  std::string name;  // the key's own spelling
  DWORD type = 0, start = 0, error_control = 0;
  std::string image_path, display_name, group, object_name;
  std::vector<std::string> dependencies;
  bool launch = false;  // "HbLaunch" = 1: starting runs the program
};

// Whether a service of that name is configured (the key with a Type value).
bool config_exists(const std::string& name);
// ERROR_SUCCESS or the registry's error.
LONG write_config(const service_config& config);
bool read_config(const std::string& name, service_config& config);
void delete_config(const std::string& name);
// The names of every configured service.
std::vector<std::string> configured_services();

}  // namespace hb::svc
