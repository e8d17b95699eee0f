// Announcing loaded and unloading plug-ins to the others, and the feed's
// load and unload lines.
#include "plugin_announce.h"

#include "host_record.h"
#include "main_window.h"

namespace {

std::string file_name(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

hosted_plugin* find_by_name(std::vector<hosted_plugin>& plugins, const std::string& name) {
  for (hosted_plugin& hosted : plugins)
    if (_stricmp(file_name(hosted.file).c_str(), name.c_str()) == 0 ||
        _stricmp(hosted.short_name.c_str(), name.c_str()) == 0 || _stricmp(hosted.title.c_str(), name.c_str()) == 0)
      return &hosted;
  return nullptr;
}

}  // namespace

void announce_plugin(std::vector<hosted_plugin>& plugins, const hosted_plugin& about, int code) {
  if (!about.plugin) return;
  const std::string note = " about " + file_name(about.file);
  for (hosted_plugin& other : plugins)
    if (&other != &about && other.plugin) send_command(other, code, about.plugin, 0, note);
}

bool run_plugin_feed_line(host_services& host, std::vector<hosted_plugin>& plugins, const std::string& verb,
                          const std::string& name) {
  if (verb != "load" && verb != "unload") return false;
  hosted_plugin* hosted = find_by_name(plugins, name);
  if (verb == "unload" && hosted && hosted->plugin) {
    if (host.main_window)
      SendMessageA(host.main_window, main_window_plugin_going, static_cast<WPARAM>(hosted - plugins.data()), 0);
    announce_plugin(plugins, *hosted, plugin_command::plugin_unloading);
    unload_plugin(*hosted, host);
    return true;
  }
  if (verb == "load" && hosted && !hosted->plugin) {
    // Loaded again from the file it came from, into its old place.
    hosted_plugin fresh;
    std::string why;
    if (load_plugin(hosted->file, host, fresh, why)) {
      *hosted = std::move(fresh);
      announce_plugin(plugins, *hosted, plugin_command::plugin_loaded);
    } else {
      hb::host::record_call("feed: " + why);
    }
    return true;
  }
  hb::host::record_call("feed: cannot " + verb + " \"" + name + "\"" +
                        (hosted ? (verb == "load" ? " (loaded already)" : " (not loaded)") : ""));
  return true;
}
