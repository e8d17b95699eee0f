// What the window manager needs of resources, a part above it: the cursors
// of a module (a class's cursor named by resource). The resource part
// installs the table at the platform attach; before that a module's cursor
// is not found and the standard cursors serve.
#pragma once

#include "win/user.h"

namespace hb {

struct resource_services {
  HCURSOR (*load_module_cursor)(HINSTANCE instance, LPCSTR name) = nullptr;
};

void install_resource_services(const resource_services& services);

}  // namespace hb
