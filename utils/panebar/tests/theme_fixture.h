// The test visual style for the side bar's tests: its style library copied
// into a theme folder of the machine root (or into the system folder), and
// the style library read straight from the built module.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <hb_testing.h>
#include <windows.h>

#include "hb_test.h"
#include "theme/style_library.h"

namespace pbtest {

inline std::string built_style_library() {
  return hbtest::test_dir() + "/panebar_theme/shellstyle.dll";
}

inline std::u16string wide(const std::string& s) {
  return std::u16string(s.begin(), s.end());
}

// Where the test theme's library goes: the colour scheme's folder under the
// theme's "Shell" folder, the system folder, or nowhere.
enum class library_place { scheme_folder, system_folder, nowhere };

// The theme file "<root>/Themes/Test/Test.msstyles" with the colour scheme
// "NormalColor", selected for the process (which tells every window).
inline void select_test_theme(library_place place) {
  namespace fs = std::filesystem;
  const fs::path theme = fs::path(HbRootPath()) / "Themes" / "Test";
  fs::path target;
  if (place == library_place::scheme_folder) target = theme / "Shell" / "NormalColor";
  if (place == library_place::system_folder) {
    char system[MAX_PATH];
    GetSystemDirectoryA(system, MAX_PATH);
    target = system;
  }
  fs::create_directories(theme);
  if (!target.empty()) {
    fs::create_directories(target);
    fs::copy_file(built_style_library(), target / "shellstyle.dll",
                  fs::copy_options::overwrite_existing);
  }
  HbSetTestTheme(wide((theme / "Test.msstyles").string()).c_str(), u"NormalColor");
}

// The built library as the style library of one style load.
class loaded_style_library {
 public:
  loaded_style_library() {
    module_ =
        LoadLibraryExW(wide(built_style_library()).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    set_style_library(module_);
  }
  ~loaded_style_library() { unload_style_library(); }
  HMODULE module() const { return module_; }

 private:
  HMODULE module_ = nullptr;
};

}  // namespace pbtest
