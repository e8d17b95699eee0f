// What Winlogon hands a notification package's exports: the notification
// information and the export's form. Used by the logon handler and by the
// `winlogon` stand-in that calls it.
#pragma once

#include <windows.h>

typedef int(WINAPI* PFNMSGECALLBACK)(BOOL bVerbose, LPWSTR lpMessage);

typedef struct _WLX_NOTIFICATION_INFO {
  ULONG Size;
  ULONG Flags;
  PWSTR UserName;
  PWSTR Domain;
  PWSTR WindowStation;
  HANDLE hToken;
  HANDLE hDesktop;
  PFNMSGECALLBACK pStatusCallback;
} WLX_NOTIFICATION_INFO, *PWLX_NOTIFICATION_INFO;

// Every export Winlogon calls has this form.
typedef VOID(WINAPI* PFNWLXNOTIFY)(PWLX_NOTIFICATION_INFO pInfo);
