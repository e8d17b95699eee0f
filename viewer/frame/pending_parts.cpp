// Stand-ins for the favorites and dialog functions that are built beside the frame: weak, so
// the real definitions replace them when they are linked.
#include <commctrl.h>

#include "favorites/favorites_commands.h"
#include "frame/outside_parts.h"

#define PENDING __attribute__((weak))

PENDING int favorites_command_state(main_frame&, int id, int) {
  switch (id) {
    case favorites_command::add_to:
    case favorites_command::organize:
    case favorites_command::remove:
    case favorites_command::rename: return 0;
    default: return -1;
  }
}
PENDING bool favorites_route_menu_id(main_frame&, int id) {
  return id >= favorites_command::empty_menu_id && id <= favorites_command::last_menu_id;
}
PENDING bool favorites_refill_menu(main_frame&, HMENU) {
  return false;
}
PENDING void show_about_dialog(main_frame&) {}
PENDING void show_customize_view_dialog(main_frame&) {}
PENDING bool favorites_item_is_folder(main_frame&, HTREEITEM) {
  return false;
}
