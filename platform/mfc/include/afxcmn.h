// The class library's common controls: image lists, list views and
// toolbars.
#pragma once

#include <afxwin.h>

#include "hbmfc/common_controls.h"
