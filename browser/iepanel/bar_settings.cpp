// The side bar metrics shared by the process's bars and the pane flags in
// the module's .ini file.
#include "bar_settings.h"

#include <cstring>
#include <string>

#include "base/ini.h"
#include "base/module_path.h"
#include "module_state.h"

bar_metrics& module_metrics() {
  static bar_metrics metrics;
  return metrics;
}

void store_metrics(const panebar_metrics& metrics) {
  bar_metrics& shared = module_metrics();
  if (metrics.mask & METRICS_FONT) shared.caption_font = metrics.font;
  if (metrics.mask & METRICS_LINK) shared.text_colour = metrics.link_colour;
  if (metrics.mask & METRICS_GREY) shared.disabled_text_colour = metrics.grey_colour;
  if (metrics.mask & METRICS_BODY) shared.background_colour = metrics.body_colour;
  if ((metrics.mask & METRICS_WIDTH) && metrics.width > 0) set_bar_width(metrics.width);
}

std::string module_ini_path() {
  std::string path = module_path(bar_instance());
  if (path.empty()) return path;
  path.resize(static_cast<size_t>(extension_of(path.c_str()) - path.c_str()));
  return path + ".ini";
}

bool read_pane_flag(int pane_number, const char* ini) {
  const std::string key = std::to_string(pane_number);
  return ini_read_bool("Panes", key.c_str(), true, ini);
}

void write_pane_flag(int pane_number, bool expanded, const char* ini) {
  const std::string key = std::to_string(pane_number);
  ini_write_bool("Panes", key.c_str(), expanded, ini);
}
