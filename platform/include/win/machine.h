// The event log and the machine's restart, as <windows.h> declares them.
// Event records are kept in the root, one file per log; a source's log and
// message file are where the platform keeps them, under HKLM
// "SYSTEM\CurrentControlSet\Services\Eventlog\<log>\<source>". A restart
// asked for is recorded in the root and never touches the Linux host; a
// person plays it with `hbmachine restart`.
#pragma once

#include "win/security.h"
#include "win/types.h"

#define EVENTLOG_SUCCESS 0x0000
#define EVENTLOG_ERROR_TYPE 0x0001
#define EVENTLOG_WARNING_TYPE 0x0002
#define EVENTLOG_INFORMATION_TYPE 0x0004
#define EVENTLOG_AUDIT_SUCCESS 0x0008
#define EVENTLOG_AUDIT_FAILURE 0x0010

// A source of the log it is registered under ("Application" when none).
WINBASEAPI HANDLE WINAPI RegisterEventSourceA(LPCSTR lpUNCServerName, LPCSTR lpSourceName);
WINBASEAPI BOOL WINAPI DeregisterEventSource(HANDLE hEventLog);
WINBASEAPI BOOL WINAPI ReportEventA(HANDLE hEventLog, WORD wType, WORD wCategory, DWORD dwEventID, PSID lpUserSid,
                                    WORD wNumStrings, DWORD dwDataSize, LPCSTR* lpStrings, LPVOID lpRawData);

#define EWX_LOGOFF 0x00000000u
#define EWX_SHUTDOWN 0x00000001u
#define EWX_REBOOT 0x00000002u
#define EWX_FORCE 0x00000004u
#define EWX_POWEROFF 0x00000008u
#define EWX_FORCEIFHUNG 0x00000010u
// Records the request in the root (HbExitWindowsRequest reads it) and
// returns TRUE; nothing ends, nothing restarts.
WINBASEAPI BOOL WINAPI ExitWindowsEx(UINT uFlags, DWORD dwReason);
