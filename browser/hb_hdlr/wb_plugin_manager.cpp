// The browser plug-in manager's plug-in object: start, stop, its
// information and the plug-ins it follows.
#include "wb_plugin_manager.h"

#include <cstring>

#include "base/trace_log.h"

namespace {

constexpr const char* kLog = "hb_hdlr.log";

bool identifier_of(harbelt_plugin* plugin, GUID* id) {
  unsigned char buffer[16] = {};
  if (!plugin) return false;
  plugin->command(plugin_command_set, plugin_command::get_plugin_id, buffer, sizeof buffer);
  std::memcpy(id, buffer, sizeof *id);
  return true;
}

}  // namespace

wb_plugin_manager::wb_plugin_manager(const names& channel) : names_(channel) {
  trace_.open(kLog, false, true);
  trace_.set_object("wb_plugin");
  trace_.set_default_object("wb_plugin");
  server_ = std::make_unique<transfer_wnd>(&states_, names_.section);
  states_.set_server(server_.get());
}

wb_plugin_manager::~wb_plugin_manager() {
  on_stop();
  states_.set_server(nullptr);
  server_.reset();
}

harbelt_plugin* wb_plugin_manager::fetch(const GUID& id) {
  harbelt_core* host = get_host();
  harbelt_plugin* plugin = host ? host->get_loaded_plugin(id) : nullptr;
  if (plugin) plugin->add_ref();
  return plugin;
}

void wb_plugin_manager::hold_ac(harbelt_plugin* plugin) {
  if (ac_plugin_) ac_plugin_->release();
  ac_plugin_ = plugin;
  auto* service = plugin ? static_cast<active_content_int2*>(plugin->query_interface(IID_active_content_int2))
                         : nullptr;
  states_.set_active_content(service, plugin != nullptr);
}

void wb_plugin_manager::hold_ads(harbelt_plugin* plugin) {
  if (ads_plugin_) ads_plugin_->release();
  ads_plugin_ = plugin;
  auto* service = plugin ? static_cast<ads_int2*>(plugin->query_interface(IID_ads_int2)) : nullptr;
  auto binding = service ? std::make_unique<ads_int2_binding>(service) : nullptr;
  states_.set_ads(binding.get(), plugin != nullptr);
  ads_binding_ = std::move(binding);
}

bool wb_plugin_manager::_query_plugins() {
  log_context::operation op(trace_, "_query_plugins");
  hold_ads(fetch(bannerguard_plugin_id));
  trace_.trace("ad plugin present", nullptr, ads_plugin_ != nullptr);
  hold_ac(fetch(contentguard_plugin_id));
  trace_.trace("ac plugin present", nullptr, ac_plugin_ != nullptr);
  return ads_plugin_ && ac_plugin_;
}

bool wb_plugin_manager::on_start() {
  trace_.trace("init data", nullptr, true);
  server_->create_window(names_.window_class, names_.title);
  std::memset(server_->default_states, 0, sizeof server_->default_states);
  return _query_plugins();
}

bool wb_plugin_manager::on_stop() {
  trace_.trace("deinit data", nullptr, true);
  hold_ads(nullptr);
  hold_ac(nullptr);
  if (server_ && server_->window) DestroyWindow(server_->window);
  return true;
}

void wb_plugin_manager::on_plugin_loaded(harbelt_plugin* plugin) {
  GUID id{};
  if (!identifier_of(plugin, &id)) return;
  if (id == contentguard_plugin_id) {
    hold_ac(nullptr);
    hold_ac(fetch(contentguard_plugin_id));
    trace_log::append_to_file(kLog, "[~]ac plugin loaded\n");
  } else if (id == bannerguard_plugin_id) {
    hold_ads(nullptr);
    hold_ads(fetch(bannerguard_plugin_id));
    trace_log::append_to_file(kLog, "[~]ads plugin loaded notify\n");
  }
}

void wb_plugin_manager::on_plugin_unloading(harbelt_plugin* plugin) {
  GUID id{};
  if (!identifier_of(plugin, &id)) return;
  if (id == contentguard_plugin_id) {
    hold_ac(nullptr);
    trace_log::append_to_file(kLog, "[~]ac plugin unloading\n");
  } else if (id == bannerguard_plugin_id) {
    hold_ads(nullptr);
    trace_log::append_to_file(kLog, "[~]ads plugin unloading\n");
  }
}

int wb_plugin_manager::command(const GUID& command_set, int code, void* data, int kind) {
  if (command_set == plugin_command_set) {
    if (code == plugin_command::plugin_loaded) on_plugin_loaded(static_cast<harbelt_plugin*>(data));
    if (code == plugin_command::plugin_unloading) on_plugin_unloading(static_cast<harbelt_plugin*>(data));
  }
  return harbelt_std_plugin_impl::command(command_set, code, data, kind);
}

bool wb_plugin_manager::get_info(plugin_info_record* info) {
  if (!info) return false;
  if (info->mask & plugin_info_mask::short_name) copy_cut(info->short_name, info->short_name_length, "wbpm");
  if (info->mask & plugin_info_mask::title) copy_cut(info->title, info->title_length, "WB plugin manager");
  if (info->mask & plugin_info_mask::id) info->id = hb_hdlr_plugin_id;
  if (info->mask & plugin_info_mask::flags) info->flags = 0;
  if (info->mask & plugin_info_mask::value) info->value = 25;
  return true;
}
