// The common controls: list view, header, tool tips, up-down, ComboBoxEx,
// toolbar, rebar, status bar and image lists.
#pragma once

#include <windows.h>

#include "win/imagelist.h"
#include "win/commctrl.h"
