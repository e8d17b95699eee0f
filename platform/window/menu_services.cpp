// The table of menu functions the default window procedure calls.
#include "window/menu_services.h"

namespace hb::win {
namespace {

menu_services& table() {
  static menu_services t;
  return t;
}

}  // namespace

void install_menu_services(const menu_services& services) {
  table() = services;
}

const menu_services& menu_hooks() {
  return table();
}

}  // namespace hb::win
