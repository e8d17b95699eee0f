// CFileProtect: the attachment quarantine plug-in object that the module's
// entry hands to the host, with its settings object.
#pragma once

#include "plugin_fw/log/hb_log_impl.h"
#include "plugin_fw/module/harbelt_plugin_impl.h"
#include "rule_file.h"

class CFileProtect : public harbelt_plugin_impl, public hb_log_impl {
 public:
  CFileProtect() = default;

  // The engine's own set: code 10001 closes the log writer.
  int command(const GUID& command_set, int code, void* data, int kind) override;
  // Registers the log in the viewer.
  bool on_start() override;
  bool on_stop() override;
  // Closes the log writer.
  void stop_cleanup();

  // The log writer's table "email_log" and node "EmailAttachments".
  void get_log_descriptors(table_descriptor** table, log_node_info** node) override;
  void get_log_columns(column_descriptor** fields, unsigned* field_count, log_column_info** columns,
                       unsigned* column_count) override;
  harbelt_data2* get_log_service() override;
  HINSTANCE get_resource_instance() override;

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
