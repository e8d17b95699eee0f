// wb_plugin_manager: the browser plug-in manager's plug-in object in the
// firewall host. It owns the transfer server and the states the browser
// bars share, finds the active-content plug-in and the banner blocker in
// the host and follows them as they load and unload.
#pragma once

#include <memory>

#include <windows.h>

#include "harbelt_std_plugin_impl.h"
#include "log_context.h"
#include "plugin_states.h"
#include "transfer_wnd.h"

class wb_plugin_manager : public harbelt_std_plugin_impl {
 public:
  // Tests name their own section, class and title.
  struct names {
    const char* section = transfer_section_name;
    const char* window_class = transfer_window_class;
    const char* title = transfer_window_title;
  };
  wb_plugin_manager() : wb_plugin_manager(names{}) {}
  explicit wb_plugin_manager(const names& channel);

  int command(const GUID& command_set, int code, void* data, int kind) override;
  void* query_interface(const GUID&) override { return nullptr; }
  bool on_start() override;
  bool on_stop() override;
  bool get_info(plugin_info_record* info) override;
  const GUID* get_id() override { return &hb_hdlr_plugin_id; }

  transfer_wnd* server() { return server_.get(); }
  plugin_states& states() { return states_; }
  bool holds_ads() const { return ads_plugin_ != nullptr; }
  bool holds_ac() const { return ac_plugin_ != nullptr; }

 protected:
  ~wb_plugin_manager() override;

 private:
  bool _query_plugins();
  // The plug-in of that identifier from the host, held with a reference.
  harbelt_plugin* fetch(const GUID& id);
  void hold_ac(harbelt_plugin* plugin);
  void hold_ads(harbelt_plugin* plugin);
  void on_plugin_loaded(harbelt_plugin* plugin);
  void on_plugin_unloading(harbelt_plugin* plugin);

  names names_;
  plugin_states states_;
  std::unique_ptr<transfer_wnd> server_;
  harbelt_plugin* ads_plugin_ = nullptr;
  std::unique_ptr<ads_int2_binding> ads_binding_;
  harbelt_plugin* ac_plugin_ = nullptr;
  log_context trace_;
};
