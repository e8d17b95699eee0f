// The platform layer's public face: the Windows API as the system's modules
// call it. Each part of the layer has its own header under win/.
#pragma once

#include "win/types.h"
#include "win/errors.h"
#include "win/kernel.h"
#include "win/global.h"
#include "win/msgbox.h"
#include "win/registry.h"
#include "win/profile.h"
#include "win/com.h"
#include "win/oleauto.h"
#include "win/user.h"
#include "win/gdi.h"
#include "win/imagelist.h"
#include "win/commctrl.h"
#include "win/dialog.h"
#include "win/controls.h"
#include "win/resources.h"
#include "win/menu.h"
#include "win/testing.h"
