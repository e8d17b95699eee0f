// The brand library's exports: the start page renderer and the About box's
// logo, each call written to "brandres.log" in the machine root.
#include <windows.h>

#include "about_logo.h"
#include "call_log.h"
#include "interfaces/brandres.h"
#include "start_page.h"

using namespace hb::host;

HB_EXPORT start_page_renderer* create_render(int kind) {
  log_callf("brandres.log", "create_render %d", kind);
  return new start_page(kind);
}

HB_EXPORT HBITMAP get_about_bmp() {
  log_call("brandres.log", "get_about_bmp");
  return make_about_logo();
}
