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

}  // namespace

void announce_plugin(std::vector<hosted_plugin>& plugins, const hosted_plugin& about, int code) {
  if (!about.plugin) return;
  const std::string note = " about " + file_name(about.file);
  for (hosted_plugin& other : plugins)
    if (&other != &about && other.plugin) send_command(other, code, about.plugin, 0, note);
}

std::string run_plugin_feed_line(host_services& host, std::vector<hosted_plugin>& plugins, const std::string& verb,
                                 hosted_plugin& hosted) {
  if (verb == "unload") {
    if (!hosted.plugin) return file_name(hosted.file) + " is not loaded";
    if (host.main_window)
      SendMessageA(host.main_window, main_window_plugin_going, static_cast<WPARAM>(&hosted - plugins.data()), 0);
    announce_plugin(plugins, hosted, plugin_command::plugin_unloading);
    unload_plugin(hosted, host);
    return {};
  }
  if (hosted.plugin) return file_name(hosted.file) + " is loaded already";
  // Loaded again from the file it came from, into its old place.
  hosted_plugin fresh;
  std::string why;
  if (!load_plugin(hosted.file, host, fresh, why)) return why;
  hosted = std::move(fresh);
  announce_plugin(plugins, hosted, plugin_command::plugin_loaded);
  return {};
}
