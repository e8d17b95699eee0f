// SetupAPI's file queues: copies and deletions committed in one go, with a
// callback told of each step; a target in use is replaced, and a file in
// use deleted, at the next restart of the machine (MoveFileExA with
// MOVEFILE_DELAY_UNTIL_REBOOT), which `hbmachine restart` plays.
#pragma once

#include <windows.h>

typedef PVOID HSPFILEQ;
typedef const char* PCSTR;

// Copy styles.
#define SP_COPY_DELETESOURCE 0x0000001u
#define SP_COPY_REPLACEONLY 0x0000002u
#define SP_COPY_NOOVERWRITE 0x0000008u
#define SP_COPY_SOURCE_ABSOLUTE 0x0000040u
#define SP_COPY_SOURCEPATH_ABSOLUTE 0x0000080u
#define SP_COPY_FORCE_IN_USE 0x0000200u

// Notifications of the commit.
#define SPFILENOTIFY_STARTQUEUE 0x00000001u
#define SPFILENOTIFY_ENDQUEUE 0x00000002u
#define SPFILENOTIFY_STARTSUBQUEUE 0x00000003u
#define SPFILENOTIFY_ENDSUBQUEUE 0x00000004u
#define SPFILENOTIFY_STARTDELETE 0x00000005u
#define SPFILENOTIFY_ENDDELETE 0x00000006u
#define SPFILENOTIFY_DELETEERROR 0x00000007u
#define SPFILENOTIFY_STARTRENAME 0x00000008u
#define SPFILENOTIFY_ENDRENAME 0x00000009u
#define SPFILENOTIFY_RENAMEERROR 0x0000000au
#define SPFILENOTIFY_STARTCOPY 0x0000000bu
#define SPFILENOTIFY_ENDCOPY 0x0000000cu
#define SPFILENOTIFY_COPYERROR 0x0000000du
#define SPFILENOTIFY_FILEOPDELAYED 0x00000014u

// Operations, and the answers to a start or an error.
#define FILEOP_COPY 0
#define FILEOP_RENAME 1
#define FILEOP_DELETE 2
#define FILEOP_ABORT 0
#define FILEOP_DOIT 1
#define FILEOP_SKIP 2
#define FILEOP_RETRY FILEOP_DOIT
#define FILEOP_NEWPATH 4

// What SetupPromptReboot finds.
#define SPFILEQ_FILE_IN_USE 0x00000001
#define SPFILEQ_REBOOT_RECOMMENDED 0x00000002
#define SPFILEQ_REBOOT_IN_PROGRESS 0x00000004

// The record of one operation (Param1 of the file notifications).
typedef struct _FILEPATHS_A {
  PCSTR Target;
  PCSTR Source;  // NULL for a deletion
  UINT Win32Error;
  DWORD Flags;
} FILEPATHS_A, *PFILEPATHS_A;

typedef UINT(CALLBACK* PSP_FILE_CALLBACK_A)(PVOID Context, UINT Notification, UINT_PTR Param1, UINT_PTR Param2);

// INVALID_HANDLE_VALUE when no queue can be made.
WINBASEAPI HSPFILEQ WINAPI SetupOpenFileQueue(void);
WINBASEAPI BOOL WINAPI SetupCloseFileQueue(HSPFILEQ QueueHandle);
// The source is SourceRootPath, SourcePath and SourceFilename joined (an
// absolute SourcePath stands alone); the target TargetDirectory and
// TargetFilename (the source's name when NULL).
WINBASEAPI BOOL WINAPI SetupQueueCopyA(HSPFILEQ QueueHandle, PCSTR SourceRootPath, PCSTR SourcePath,
                                       PCSTR SourceFilename, PCSTR SourceDescription, PCSTR SourceTagfile,
                                       PCSTR TargetDirectory, PCSTR TargetFilename, DWORD CopyStyle);
WINBASEAPI BOOL WINAPI SetupQueueDeleteA(HSPFILEQ QueueHandle, PCSTR PathPart1, PCSTR PathPart2);
// Deletions first, then copies; FALSE with ERROR_CANCELLED when the
// callback aborts.
WINBASEAPI BOOL WINAPI SetupCommitFileQueueA(HWND Owner, HSPFILEQ QueueHandle, PSP_FILE_CALLBACK_A MsgHandler,
                                             PVOID Context);
WINBASEAPI PVOID WINAPI SetupInitDefaultQueueCallback(HWND OwnerWindow);
// Does each operation; asks the person about an error in a message box
// (Abort, Retry, Ignore: abort, retry, skip) that the dialog handler and
// the headless setting answer.
WINBASEAPI UINT WINAPI SetupDefaultQueueCallbackA(PVOID Context, UINT Notification, UINT_PTR Param1,
                                                  UINT_PTR Param2);
WINBASEAPI void WINAPI SetupTermDefaultQueueCallback(PVOID Context);
// Scan only: what a commit left for the restart (SPFILEQ_FILE_IN_USE |
// SPFILEQ_REBOOT_RECOMMENDED, or 0). Otherwise asks whether to restart now
// and, when told yes, asks for the restart (ExitWindowsEx). -1 on failure.
WINBASEAPI INT WINAPI SetupPromptReboot(HSPFILEQ FileQueue, HWND Owner, BOOL ScanOnly);
