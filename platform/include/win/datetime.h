// The date and time picker ("SysDateTimePick32"): its styles, messages,
// notifications and their record, with the message wrappers. Formats are
// ANSI (UTF-8).
#pragma once

#include "win/commctrl.h"

#define DATETIMEPICK_CLASSA "SysDateTimePick32"
#define DATETIMEPICK_CLASS DATETIMEPICK_CLASSA

#define DTS_UPDOWN 0x0001
#define DTS_SHOWNONE 0x0002
#define DTS_SHORTDATEFORMAT 0x0000
#define DTS_LONGDATEFORMAT 0x0004
#define DTS_SHORTDATECENTURYFORMAT 0x000C
// The format styles overlap, so compare the whole value. This one includes DTS_UPDOWN (0x0001),
// DTS_SHORTDATECENTURYFORMAT includes DTS_LONGDATEFORMAT (0x0004), and DTS_SHORTDATEFORMAT is
// zero.
#define DTS_TIMEFORMAT 0x0009
#define DTS_APPCANPARSE 0x0010
#define DTS_RIGHTALIGN 0x0020

#define GDT_ERROR -1
#define GDT_VALID 0
#define GDT_NONE 1

// These bits tell which entries of the two-element SYSTEMTIME array count: the minimum at index 0,
// the maximum at index 1. 0x0003 means both.
#define GDTR_MIN 0x0001
#define GDTR_MAX 0x0002

#define DTM_FIRST 0x1000
#define DTM_GETSYSTEMTIME (DTM_FIRST + 1)
#define DTM_SETSYSTEMTIME (DTM_FIRST + 2)
#define DTM_GETRANGE (DTM_FIRST + 3)
#define DTM_SETRANGE (DTM_FIRST + 4)
#define DTM_SETFORMATA (DTM_FIRST + 5)
#define DTM_GETMONTHCAL (DTM_FIRST + 8)
#define DTM_CLOSEMONTHCAL (DTM_FIRST + 13)
#define DTM_SETFORMAT DTM_SETFORMATA

#define DTN_FIRST (0U - 740U)
#define DTN_FIRST2 (0U - 753U)
#define DTN_DATETIMECHANGE (DTN_FIRST2 - 6)
#define DTN_DROPDOWN (DTN_FIRST2 - 1)
// Codes count down from the wrapped base: this is -753, DTN_DROPDOWN -754 and DTN_DATETIMECHANGE
// -759, all seen as unsigned.
#define DTN_CLOSEUP (DTN_FIRST2)

typedef struct tagNMDATETIMECHANGE {
  NMHDR nmhdr;
  // Check for GDT_VALID before using st. GDT_NONE, possible with DTS_SHOWNONE, means no date is
  // chosen.
  DWORD dwFlags;
  SYSTEMTIME st;
} NMDATETIMECHANGE, *LPNMDATETIMECHANGE;

#define HB_DT_SEND(h, m, w, l) SendMessageA((h), (m), (WPARAM)(w), (LPARAM)(l))
#define DateTime_GetSystemtime(h, pst) (DWORD) HB_DT_SEND(h, DTM_GETSYSTEMTIME, 0, pst)
#define DateTime_SetSystemtime(h, flag, pst) (BOOL) HB_DT_SEND(h, DTM_SETSYSTEMTIME, flag, pst)
#define DateTime_GetRange(h, rgst) (DWORD) HB_DT_SEND(h, DTM_GETRANGE, 0, rgst)
#define DateTime_SetRange(h, flags, rgst) (BOOL) HB_DT_SEND(h, DTM_SETRANGE, flags, rgst)
#define DateTime_SetFormat(h, fmt) (BOOL) HB_DT_SEND(h, DTM_SETFORMATA, 0, fmt)
#define DateTime_GetMonthCal(h) (HWND) HB_DT_SEND(h, DTM_GETMONTHCAL, 0, 0)
#define DateTime_CloseMonthCal(h) HB_DT_SEND(h, DTM_CLOSEMONTHCAL, 0, 0)
