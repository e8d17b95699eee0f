// Opening the program's help topics through the help control.
#include "frame/viewer_help.h"

#include <cctype>
#include <cstring>

#include "app/viewer_paths.h"
#include "base/module_path.h"
#include "base/trace_log.h"

namespace {

using html_help_fn = HWND(WINAPI*)(HWND, LPCSTR, UINT, DWORD_PTR);

// The static is initialised on the first call, so the control is loaded once and stays loaded. A
// failed load is remembered as null too and is not tried again.
html_help_fn html_help() {
  static html_help_fn fn = [] {
    HMODULE control = LoadLibraryA("hhctrl.ocx");
    return control ? reinterpret_cast<html_help_fn>(
                         reinterpret_cast<void*>(GetProcAddress(control, "HtmlHelpA")))
                   : nullptr;
  }();
  return fn;
}

}  // namespace

std::string get_help_file_path(HMODULE module) {
  std::string name = file_name_of(module_path(module).c_str());
  std::string folder = program_folder() + "help";
  DWORD attributes = GetFileAttributesA(folder.c_str());
  std::string path =
      (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
          ? folder + "\\" + name
          : program_folder() + name;
  // A dot counts as the start of an extension only after the last separator: "hb_viewer.exe"
  // becomes "hb_viewer.chm", while a dot in a folder name is left alone.
  size_t dot = path.rfind('.');
  size_t separator = path.find_last_of("\\/");
  if (dot != std::string::npos && (separator == std::string::npos || dot > separator))
    path.resize(dot);
  return path + ".chm";
}

std::string help_topic_path(HMODULE module, const char* topic) {
  std::string text = get_help_file_path(module) + "::/" + topic;
  // A topic without a dot gets the extension: "the_console_tree" ends as
  // "::/the_console_tree.htm".
  if (!std::strchr(topic, '.')) text += ".htm";
  // The cast to unsigned char matters because tolower is undefined for negative values other than
  // EOF.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

void show_help_topic(HWND owner, const char* topic) {
  std::string text = help_topic_path(nullptr, topic);
  // With this trace flag set, the composed path is shown and the help control is not even loaded.
  if (trace_log::flags() & trace_log::flag_help_ids) {
    MessageBoxA(owner, ("File:" + text).c_str(), nullptr, MB_OK);
    return;
  }
  html_help_fn fn = html_help();
  if (!fn) {
    MessageBoxA(owner, "Can't load library or get proc address", nullptr, MB_OK);
    MessageBoxA(owner, "Can't display help", nullptr, MB_OK);
    return;
  }
  if (!fn(owner, text.c_str(), 0, 0)) MessageBoxA(owner, "Can't display help", nullptr, MB_OK);
}
