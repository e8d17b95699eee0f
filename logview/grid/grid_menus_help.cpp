// F1 in the grid: the information panel of the module's help file.
#include <windows.h>

#include <htmlhelp.h>

#include <cctype>
#include <string>

#include "base/module_path.h"
#include "base/trace_log.h"
#include "grid/grid_ctrl.h"
#include "grid/grid_menus_help.h"
#include "module/log_module.h"
#include "util/log_util.h"

namespace {

std::string help_topic() {
  const std::string program = module_folder(nullptr);
  const std::string help = program + "help";
  const DWORD attributes = GetFileAttributesA(help.c_str());
  const bool in_help = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  std::string name = file_name_of(module_path(get_resource_instance()).c_str());
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  std::string text = (in_help ? help + "\\" : program) + name + ".chm::/information_panel.htm>newwindow";
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// Looked for once per process.
html_help_fn& grid_html_help() {
  static html_help_fn fn = [] {
    HMODULE control = LoadLibraryA("hhctrl.ocx");
    return control ? reinterpret_cast<html_help_fn>(reinterpret_cast<void*>(GetProcAddress(control, "HtmlHelpA")))
                   : nullptr;
  }();
  return fn;
}

LRESULT grid_ctrl::on_help(HELPINFO*) {
  show_help();
  return 1;
}

void grid_ctrl::show_help() {
  const std::string topic = help_topic();
  if (trace_log::flags() & trace_log::flag_help_ids) {
    MessageBoxA(window, ("File:" + topic).c_str(), nullptr, MB_OK);
    return;
  }
  html_help_fn fn = grid_html_help();
  if (!fn) {
    MessageBoxA(window, "Can't load library or get proc address", nullptr, MB_OK);
    MessageBoxA(window, "Can't display help", nullptr, MB_OK);
    return;
  }
  if (!fn(window, topic.c_str(), HH_DISPLAY_TOPIC, 0)) MessageBoxA(window, "Can't display help", nullptr, MB_OK);
}
