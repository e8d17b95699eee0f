#include "engine_resources.h"

#include <filesystem>

#include "base/module.h"
#include "hb_test.h"
#include "win/commctrl.h"
#include "win/gdi.h"

namespace enginetest {

HMODULE use_engine_resources() {
  static HMODULE copy = [] {
    HbRootPath();
    const std::string out = hbtest::out_dir();
    std::string folder = hbtest::make_temp_dir("resources") + "/";
    std::filesystem::copy_file(out + "/hb_data.dll", folder + "hb_data.dll");
    for (const char* beside : {"hb_data.en", "rc_macro.lst"})
      if (std::filesystem::exists(out + "/" + beside))
        std::filesystem::copy_file(out + "/" + beside, folder + beside);
    return LoadLibraryA((folder + "hb_data.dll").c_str());
  }();
  module* m = get_module();
  m->init(GetModuleHandleA(nullptr));
  if (copy) m->resource_instance = copy;
  InitCommonControls();
  return copy;
}

bool save_picture(HWND window, const std::string& name) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  return HbSaveWindowPicture(window, (hbtest::test_dir() + "/" + name).c_str()) != FALSE;
}

}  // namespace enginetest
