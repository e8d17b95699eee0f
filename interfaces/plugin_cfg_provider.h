// harbelt_plugin_cfg_provider: where the host leaves its configuration
// object with a plug-in, asked of the plug-in by identifier. The host sets
// it; the plug-in's pages fall back to it.
#pragma once

#include <windows.h>

inline constexpr IID IID_harbelt_plugin_cfg_provider = {
    0x6d1c0aa0, 0x3b5e, 0x4f0a, {0x9c, 0x21, 0x4e, 0x7a, 0x10, 0x52, 0xb3, 0x01}};

class harbelt_plugin_cfg_provider {
 public:
  // Keeps the host's configuration object (not owned).
  virtual void set_config(void* object) = 0;
  // The object last set; null until then.
  virtual void* get_config() = 0;

 protected:
  ~harbelt_plugin_cfg_provider() = default;
};
