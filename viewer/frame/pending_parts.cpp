// Stand-ins for the About and Customize View dialogs that are built beside the frame: weak, so
// the real definitions replace them when they are linked.
#include "frame/outside_parts.h"

#define PENDING __attribute__((weak))

PENDING void show_about_dialog(main_frame&) {}
PENDING void show_customize_view_dialog(main_frame&) {}
