// The common controls: list view, header, tool tips, up-down, ComboBoxEx
// and image lists.
#pragma once

#include <windows.h>

#include "win/imagelist.h"
#include "win/commctrl.h"
