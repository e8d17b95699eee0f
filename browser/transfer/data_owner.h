// The holders of the 16-entry state block that a bar's pane dialog, its
// transfer client and the plug-in manager's sink mirror, and the command
// sink through which the pane dialog reaches the plug-ins.
#pragma once

#include <cstdint>

#include "interfaces/browser_transfer.h"

class data_owner {
 public:
  data_owner() = default;
  virtual ~data_owner() = default;
  data_owner(const data_owner&) = delete;
  data_owner& operator=(const data_owner&) = delete;

  // Called after the block was replaced.
  virtual bool on_data_change() { return false; }

  // Copies the entries in and reports the change.
  void set_data(const uint32_t (&block)[transfer_state_count]);
  static void copy_data(const uint32_t (&from)[transfer_state_count],
                        uint32_t (&to)[transfer_state_count]);

  uint32_t data[transfer_state_count] = {};
  data_owner* peer = nullptr;
};

class plugin_data_transfer : public data_owner {
 public:
  virtual bool reserved_query() { return false; }
  virtual void show_ad_string_props() {}
  virtual void show_ad_size_props() {}
  virtual void add_to_except(const char* host) {}
  virtual void manage_ad_excepts() {}
  virtual void show_ac_default_props() {}
  virtual void show_site_props(const char* host) {}
  virtual void manage_ac_excepts() {}
};
