// The common controls: list view, header, tool tips, up-down, ComboBoxEx,
// tree view, tab control, progress bar, date and time picker, toolbar,
// rebar, status bar and image lists.
#pragma once

#include <windows.h>

#include "win/imagelist.h"
#include "win/commctrl.h"
#include "win/treeview.h"
#include "win/tabctrl.h"
#include "win/progress.h"
#include "win/datetime.h"
#include "prsht.h"
