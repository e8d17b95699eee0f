// Loading, starting, stopping and unloading the host's plug-ins.
#include "plugin_host.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "call_log.h"
#include "host_record.h"
#include "interfaces/plugin_embedding.h"

int send_command(hosted_plugin& hosted, int code, void* data, int kind, const std::string& note) {
  const int result = hosted.plugin->command(plugin_command_set, code, data, kind);
  const std::string line = hosted.file + ": command " + std::to_string(code) + note + " -> " + std::to_string(result);
  hb::host::log_call(hb::host::harbelt_call_log, line);
  if (hb::host::verbose()) {
    std::printf("[harbelt] %s\n", line.c_str());
    std::fflush(stdout);
  }
  return result;
}

namespace {

int send(hosted_plugin& hosted, int code, void* data, int kind, const std::string& note = {}) {
  return send_command(hosted, code, data, kind, note);
}

// Code 37 with every part asked for, printed.
void read_info(hosted_plugin& hosted) {
  char short_name[64] = {}, title[128] = {};
  plugin_info_record info(short_name, sizeof short_name, title, sizeof title);
  info.mask = plugin_info_mask::every;
  if (send(hosted, plugin_command::get_plugin_info, &info, 0, " (mask 0x5f)") != 1) return;
  hosted.short_name = short_name;
  hosted.title = title;
  std::printf("[harbelt] %s: \"%s\" (%s) %s enabled %u flags %u version %u\n", hosted.file.c_str(),
              title, short_name, hb::host::guid_string(info.id).c_str(), info.enabled, info.flags,
              info.value);
  std::fflush(stdout);
}

}  // namespace

std::string module_path(const std::string& file) {
  if (file.empty() || file.front() == '/') return file;
  char folder[PATH_MAX];
  if (!::getcwd(folder, sizeof folder)) return file;
  return std::string(folder) + "/" + file;
}

bool load_plugin(const std::string& file, host_services& host, hosted_plugin& out,
                 std::string& error) {
  out = hosted_plugin();
  out.file = file;
  const std::string path = module_path(file);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    error = file + ": " + (errno == ENOENT ? std::string("no such file") : std::string(std::strerror(errno)));
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = file + ": not a file";
    return false;
  }
  out.module = LoadLibraryA(path.c_str());
  if (!out.module) {
    error = file + ": not a module that loads here";
    return false;
  }
  auto entry = reinterpret_cast<get_harbelt_plugin_fn>(
      reinterpret_cast<void (*)()>(GetProcAddress(out.module, plugin_entry_export)));
  out.plugin = entry ? entry() : nullptr;
  if (!out.plugin) {
    error = file + (entry ? ": get_harbelt_plugin made no plug-in"
                          : ": a module, but it exports no get_harbelt_plugin");
    FreeLibrary(out.module);
    out.module = nullptr;
    return false;
  }
  send(out, plugin_command::attach, static_cast<harbelt_core*>(&host), 0);
  if (send(out, plugin_command::get_plugin_id, &out.id, 0) == 1)
    host.add_plugin(out.id, out.plugin);
  read_info(out);
  send(out, plugin_command::start, nullptr, 0);
  if (host.config.has_saved(0) || host.config.starts_from_default()) {
    // A fresh root starts from the default configuration, which the host
    // copied into kind 0.
    send(out, plugin_command::load_settings, nullptr, 0, " kind 0");
  } else {
    // The first run has no configuration yet: the settings file beside the
    // host (null) fills it. Loading the empty storage would reset them.
    send(out, plugin_command::load_ini_settings, nullptr, 0);
    send(out, plugin_command::store_settings, nullptr, 0, " kind 0");
  }
  send(out, plugin_command::driver_started, nullptr, 0);
  uint32_t keep = 1;
  send(out, plugin_command::apply_rules, &keep, 4, " kind 4 value 1");
  return true;
}

void unload_plugin(hosted_plugin& hosted, host_services& host) {
  if (!hosted.plugin) return;
  send(hosted, plugin_command::clear_rules, nullptr, 0);
  send(hosted, plugin_command::store_settings, nullptr, 0, " kind 0");
  send(hosted, plugin_command::store_ini_settings, nullptr, 0);
  send(hosted, plugin_command::stop, nullptr, 0);
  send(hosted, plugin_command::detach, nullptr, 0);
  host.remove_plugin(hosted.id);
  hosted.plugin->release();
  hosted.plugin = nullptr;
  FreeLibrary(hosted.module);
  hosted.module = nullptr;
}
