// active_content_service: the plug-in's active_content_int2, over the
// plug-in object's settings. Positions it hands out are small serial
// numbers of a handle table, each checked on use against the live site
// list, so that an entry removed or replaced meanwhile (by the sheet, an
// assistant or a reload) is simply unknown.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "interfaces/active_content_int.h"

class active_content;
class host_config;

class active_content_service : public active_content_int2 {
 public:
  explicit active_content_service(active_content& plugin) : plugin(plugin) {}
  active_content_service(const active_content_service&) = delete;
  active_content_service& operator=(const active_content_service&) = delete;

  void reset_to_defaults() override;
  bool set_flag(int on) override;
  void set_legacy_states(const char* host, const int values[6]) override;
  bool get_flag() override;
  void* get_first_host() override;
  void* get_next_host(void* position) override;
  bool get_host_name(void* position, char* buffer, int size) override;
  void* find_or_create_host_config(const char* host, bool create) override;
  bool remove_host(void* position) override;
  int get_item_state(void* position, int item) override;
  bool set_item_state(void* position, int item, int state) override;
  bool open_properties(HWND parent) override;
  bool open_site_dialog(HWND parent, void* position) override;
  bool open_host_list(HWND parent) override;
  int commit() override;
  void set_storage_load(int on) override;

 private:
  struct handle {
    const host_config* entry;
    std::string name;  // read only while the entry is known to be listed
  };
  // Under the settings lock: the position of a listed entry (its old one
  // when it has one), and the entry of a position, or null.
  void* position_of(const host_config* entry);
  host_config* entry_of(void* position);
  // The configuration a slot works on: "*" for null, else the entry.
  host_config* config_of(void* position);
  bool is_listed(const handle& h) const;
  // Forgets the handles of entries no longer listed.
  void prune();
  bool open_sheet(HWND parent, int start_page);

  active_content& plugin;
  std::map<uintptr_t, handle> handles;
  std::map<const host_config*, uintptr_t> serials;
  uintptr_t last_serial = 0;
};
