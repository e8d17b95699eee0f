// The class library's windows: command routing and message maps, the
// application object, window objects, dialogs, drawing and the standard
// controls. MFC modules include this header.
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include "hbmfc/geometry.h"
#include "hbmfc/msgmap.h"
#include "hbmfc/dispatch.h"
#include "hbmfc/cmdui.h"
#include "hbmfc/app.h"
#include "hbmfc/gdi.h"
#include "hbmfc/wnd.h"
#include "hbmfc/dialog.h"
#include "hbmfc/controls.h"

// Drawing and visual-style values the modules name. The framework draws in
// the classic look: no visual-style functions stand behind these.
#ifndef ODS_HOTLIGHT
#define ODS_HOTLIGHT 0x0040
#endif
#ifndef BP_PUSHBUTTON
#define BP_PUSHBUTTON 1
#endif
#ifndef PBS_NORMAL
#define PBS_NORMAL 1
#define PBS_HOT 2
#define PBS_PRESSED 3
#define PBS_DISABLED 4
#define PBS_DEFAULTED 5
#endif
#ifndef STAP_ALLOW_CONTROLS
#define STAP_ALLOW_CONTROLS 0x0002
#endif

// The string resource that names an application when its constructor gives
// no name.
#ifndef AFX_IDS_APP_TITLE
#define AFX_IDS_APP_TITLE 0xE000
#endif
