// CFileProtect: the attachment quarantine plug-in object that the module's
// entry hands to the host, with its settings object.
#pragma once

#include "plugin_fw/module/harbelt_plugin_impl.h"
#include "rule_file.h"

class CFileProtect : public harbelt_plugin_impl {
 public:
  CFileProtect() = default;

  void* query_interface(const GUID& id) override;
  const GUID* get_id() override;
  bool get_info(plugin_info_record* info) override;

  // The plug-in's name as the host keys it.
  static const char* get_name() { return "RIVORUZU"; }
  // The title (string 1) into the buffer, cut to its size.
  void get_display(char* title, int size);

  rule_storage_base settings;

 protected:
  ~CFileProtect() override = default;
};

// The object the last call of get_harbelt_plugin made (null when that
// failed); the menu handlers reach the plug-in through it.
CFileProtect* current_plugin();
void set_current_plugin(CFileProtect* plugin);
