// The source of loaded modules' message tables, installed into the kernel's
// FormatMessageA when the library attaches (images.cpp).
#pragma once

namespace hb::res {

void install_message_tables();

}  // namespace hb::res
