// The interface every plug-in entry returns to the host that loads it, the
// codes of the plug-in command set and the record of code 37.
#pragma once

#include <cstdint>

#include <windows.h>

#include "interfaces/harbelt_ids.h"

// Codes of the plug-in command set (plugin_command_set).
namespace plugin_command {
constexpr int attach = 0;  // data: the host's harbelt_core
constexpr int detach = 1;
constexpr int start = 3;
constexpr int driver_started = 5;       // from the host: its driver has started
constexpr int stop = 6;
constexpr int plugin_loaded = 7;        // from the host: another plug-in was loaded
constexpr int plugin_unloading = 8;     // from the host: another plug-in unloads
constexpr int load_ini_settings = 16;   // from an .ini file
constexpr int store_ini_settings = 17;  // into an .ini file
constexpr int apply_rules = 18;
constexpr int clear_rules = 19;        // the plug-in's own rules
constexpr int host_event = 20;         // data: a host event record
constexpr int menu_command = 32;
constexpr int refresh_statistics = 33;
constexpr int open_properties = 35;    // the plug-in's properties sheet
constexpr int get_plugin_id = 36;      // data: a 16-byte buffer
constexpr int get_plugin_info = 37;    // data: a plugin_info_record
constexpr int load_settings = 96;      // from the host's configuration storage
constexpr int store_settings = 97;     // into the host's configuration storage
constexpr int dns_cache_message = 39;  // from the host: data a DNS cache message of its driver
}  // namespace plugin_command

// What a plugin_info_record asks for.
namespace plugin_info_mask {
constexpr uint32_t short_name = 1;
constexpr uint32_t title = 2;
constexpr uint32_t id = 4;
constexpr uint32_t enabled = 8;
constexpr uint32_t flags = 0x10;   // bit 0 of the answer: the plug-in has option pages
constexpr uint32_t second_flags = 0x20;  // no plug-in of the system fills it
constexpr uint32_t value = 0x40;  // the version
constexpr uint32_t all = short_name | title | id | value;
constexpr uint32_t every = all | enabled | flags;
}  // namespace plugin_info_mask

// Plug-in information (code 37): mask, the two buffer sizes, the two
// buffers (pointer-sized), enabled state, identifier, flags, second flags,
// version. The texts are cut to their buffers, the terminating NUL included.
struct plugin_info_record {
  plugin_info_record() = default;
  // Asks for everything, both texts into the given buffers.
  plugin_info_record(char* short_name, uint32_t short_name_length, char* title, uint32_t title_length)
      : mask(plugin_info_mask::all),
        short_name_length(short_name_length),
        title_length(title_length),
        short_name(short_name),
        title(title) {}

  uint32_t mask = 0;
  uint32_t short_name_length = 0;
  uint32_t title_length = 0;
  char* short_name = nullptr;
  char* title = nullptr;
  uint32_t enabled = 0;
  GUID id{};
  uint32_t flags = 0;
  uint32_t second_flags = 0;
  uint32_t value = 0;
};

// The settings object of a plug-in (a serializable_object), asked for by
// the plug-in itself at codes 96 and 97.
inline constexpr IID IID_harbelt_plugin_storage = {0x6d1c0a90, 0x3b5e, 0x4f0a,
                                                   {0x9c, 0x21, 0x4e, 0x7a, 0x10, 0x52, 0xb3, 0x01}};

class harbelt_plugin {
 public:
  virtual ULONG add_ref() = 0;
  virtual ULONG release() = 0;
  // A numbered command of a command set; 0 for one the plug-in ignores.
  virtual int command(const GUID& command_set, int code, void* data, int data_type) = 0;
  // The interface for the identifier without a reference added, or null.
  virtual void* query_interface(const GUID& id) = 0;

 protected:
  ~harbelt_plugin() = default;
};

// The plug-in entry the engine exports ("HarbeltGetPlugin"); the caller owns
// the one reference.
using get_harbelt_plugin_fn = harbelt_plugin* (*)();
