// The shell's set-up at the attach: its link class, served by the layer.
#include <shlobj.h>

#include "attach/attach.h"
#include "com/layer_classes.h"
#include "shell/shell_link.h"

namespace hb {

void shell_attach() { com::install_layer_class(CLSID_ShellLink, shell::create_shell_link); }

}  // namespace hb
