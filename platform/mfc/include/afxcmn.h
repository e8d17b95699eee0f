// The class library's common controls: image lists and list views.
// (The toolbar control class joins this header with the platform's toolbar.)
#pragma once

#include <afxwin.h>

#include "hbmfc/common_controls.h"
