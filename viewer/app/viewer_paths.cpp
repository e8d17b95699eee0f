// The program's folder and the settings file path, formed once per run.
#include "app/viewer_paths.h"

#include "base/module_path.h"

namespace {

struct paths {
  std::string folder, program, settings;
  bool made = false;
};

// Filled on the first call, and the same object is returned afterwards. References handed out by
// the getters therefore stay valid, and they show what the test setters change later.
paths& state() {
  static paths p;
  if (!p.made) {
    p.program = module_path(nullptr);
    p.folder = module_folder(nullptr);
    // An unknown folder gives an empty path, not a bare "hb_viewer.ini" that would be looked up in
    // the current directory.
    p.settings = p.folder.empty() ? std::string() : p.folder + "hb_viewer.ini";
    p.made = true;
  }
  return p;
}

}  // namespace

const std::string& program_folder() {
  return state().folder;
}
const std::string& program_path() {
  return state().program;
}
const std::string& get_settings_ini_path() {
  return state().settings;
}

// Going through state() first sets made, so a later getter can't overwrite the test's folder. The
// folder needs its trailing separator: "t\" gives "t\hb_viewer.ini", but "t" would give
// "thb_viewer.ini".
void viewer_testing::set_program_folder(const std::string& folder) {
  paths& p = state();
  p.folder = folder;
  p.settings = folder.empty() ? std::string() : folder + "hb_viewer.ini";
  p.program = module_path(nullptr);
}

// Folder and settings path stay as they are; a later set_program_folder undoes this.
void viewer_testing::set_program_file(const std::string& path) {
  state().program = path;
}
