// The window manager's services to drawing, installed at the platform attach.
#include "gdi/window_services.h"

namespace hb::gdi {
namespace {

window_services& table() {
  static window_services t;
  return t;
}

}  // namespace

void install_window_services(const window_services& services) { table() = services; }

const window_services& wm() { return table(); }

}  // namespace hb::gdi
