// The shell's link object, made by the layer's own class for CLSID_ShellLink.
#pragma once

#include <windows.h>

namespace hb::shell {

HRESULT create_shell_link(REFIID riid, void** ppv);

}  // namespace hb::shell
