// The platform layer's public face: the Windows API as the system's modules
// call it (kernel, user, drawing, registry, profiles, COM and OLE
// Automation, OLE objects and controls, dialogs, the standard controls,
// resources and menus, the shell's <shellapi.h> and the start-up and name
// look-up of Windows Sockets; its sockets are in <winsock.h>). The
// common controls are in <commctrl.h>, HTML Help in <htmlhelp.h>, ODBC in
// <sql.h>, <sqlext.h> and <odbcinst.h>; the few extensions system code calls
// in <hb_platform_ext.h>; the layer's own interface for tests and tools is
// <hb_testing.h>. The headers under win/ are this header's parts.
#pragma once

#include "win/types.h"
#include "win/errors.h"
#include "win/kernel.h"
#include "win/exceptions.h"
#include "win/security.h"
#include "win/machine.h"
#include <winsvc.h>  // the service control manager, as the platform's header includes it
#include "win/global.h"
#include "win/msgbox.h"
#include "win/registry.h"
#include "win/profile.h"
#include "win/com.h"
#include "win/oleauto.h"
#include "win/user.h"
#include "win/gdi.h"
#include "win/dialog.h"
#include "win/controls.h"
#include "win/resources.h"
#include "win/menu.h"

// The shell, Windows Sockets' start-up and OLE, as the platform's header
// includes them.
#include <shellapi.h>
#include "win/winsock_startup.h"
#ifndef WIN32_LEAN_AND_MEAN
#include "ole2.h"
#endif
