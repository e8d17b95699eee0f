// The engine module's resources for the tests, and the driver of their modal dialogs.
#include "engine_resources.h"

#include <hb_testing.h>

#include <filesystem>

#include "base/module.h"
#include "hb_test.h"
#include <commctrl.h>
#include <windows.h>

namespace enginetest {

// Makes the engine's dialogs usable inside the test program and works them in the user's place.
// The library copy is loaded once per process, while the module is initialised again on each call.
// A dialog_driver installs process-wide handlers that pass idle steps to the test's function, and
// removes them when it is destroyed.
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
  // If loading failed, the resource instance set up by init stays.
  if (copy) m->resource_instance = copy;
  InitCommonControls();
  return copy;
}

}  // namespace enginetest


namespace enginetest {

namespace {

BOOL drive_step(void* context, HWND dialog, int step) {
  auto* act = static_cast<std::function<bool(HWND, int)>*>(context);
  return (*act)(dialog, step) ? TRUE : FALSE;
}

int answer_ok(void*, HWND, LPCSTR, LPCSTR, UINT) { return IDOK; }

}  // namespace

dialog_driver::dialog_driver(std::function<bool(HWND, int)> act) : act_(std::move(act)) {
  // Drops earlier recorded boxes, so index 0 is the first one under this driver.
  HbTestReset(HB_RESET_MESSAGE_BOXES);
  HbSetMessageBoxHandler(answer_ok, nullptr);
  // The handler keeps the address of act_, so the driver must not be copied and must outlive the
  // dialogs.
  HbSetDialogHandler(drive_step, &act_);
}

dialog_driver::~dialog_driver() {
  HbSetDialogHandler(nullptr, nullptr);
  HbSetMessageBoxHandler(nullptr, nullptr);
}

void click(HWND dialog, int id) { HbInputClickWindow(GetDlgItem(dialog, id), VK_LBUTTON); }

}  // namespace enginetest
