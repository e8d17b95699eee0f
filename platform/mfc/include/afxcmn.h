// The class library's common controls: image lists, list views, toolbars,
// tree views and progress bars.
#pragma once

#include <afxwin.h>

#include "hbmfc/common_controls.h"
#include "hbmfc/tree_progress.h"
