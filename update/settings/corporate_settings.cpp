// The corporate server from the firewall host's configuration file.
#include <cstring>

#include "update/cfg/machine_conf_path.h"
#include "update/cfg/rule_storage_cfg.h"
#include "update/settings/engine_settings.h"
#include "update/settings/settings_steps.h"

namespace {

// Copies the value when it is there; a missing one keeps the default.
bool read_exact(rule_storage_cfg& store, rule_storage::section at, const char* name, void* out,
                unsigned width) {
  unsigned char value[8] = {};
  unsigned length = 0;
  if (!store.get_value(name, at, value, width, &length, 0, nullptr)) return false;
  std::memcpy(out, value, width);
  return true;
}

}  // namespace

void load_corporate_settings() {
  engine_settings& s = settings();
  rule_storage_cfg store;
  store.set_file_path(machine_conf_path());
  store.load();
  // Older hosts kept the values at the root.
  rule_storage::section at = store.open_path("Corporate", nullptr, 0);
  uint8_t version = 0;
  if (read_exact(store, at, "CorporateVersion", &version, 1)) s.corporate_version = version != 0;
  read_exact(store, at, "AUSAddr", s.aus_addr, 4);
  uint8_t port[2] = {};
  if (read_exact(store, at, "AUSPort", port, 2))
    s.aus_port = static_cast<uint16_t>(port[0] | port[1] << 8);
  if (store.changed()) {
    store.set_changed(false);
    store.compact();
    store.store();
  }
}
