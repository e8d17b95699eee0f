// The few extensions of the layer that system code itself calls, each
// standing for a mechanism of the platform that has no call of its own.
#pragma once

#include <windows.h>

// The last path separator (`\` or `/`) in path, or NULL. Stands for the
// search for the last backslash in a Windows path: here paths are POSIX
// paths and either separator counts.
WINBASEAPI LPSTR HbPathLastSeparator(LPCSTR path);
WINBASEAPI LPWSTR HbPathLastSeparatorW(LPCWSTR path);

// Names inside an open folder (a handle of CreateFileA with
// FILE_FLAG_BACKUP_SEMANTICS), standing for the native layer's opens and
// deletions relative to a root folder handle: a walk that holds each
// folder open never goes through a folder renamed or replaced behind it.
// lpName is one name, never a path ("." and ".." refused with
// ERROR_INVALID_NAME), found without case as CreateFileA finds names.
// HbCreateFileInFolder opens as CreateFileA does (FILE_FLAG_OPEN_REPARSE_POINT
// included: a link named so is opened itself). HbDeleteFileInFolder deletes
// a file, or a link itself, never a folder; HbRemoveDirectoryInFolder
// removes an empty folder, never a link. ERROR_DIRECTORY when hFolder is
// no open folder.
WINBASEAPI HANDLE HbCreateFileInFolder(HANDLE hFolder, LPCSTR lpName, DWORD dwDesiredAccess,
                                       DWORD dwShareMode, DWORD dwCreationDisposition,
                                       DWORD dwFlagsAndAttributes);
WINBASEAPI BOOL HbDeleteFileInFolder(HANDLE hFolder, LPCSTR lpName);
WINBASEAPI BOOL HbRemoveDirectoryInFolder(HANDLE hFolder, LPCSTR lpName);
// The search of FindFirstFileA inside an open folder: the names that match
// lpPattern (one name with `*` and `?`, no path), as the folder holds them,
// whatever bytes they are made of; continued by FindNextFileA, ended by
// FindClose. Stands for the native layer's listing of a folder handle with
// a pattern, whose names a walk can then open and delete through the same
// folder. The folder needs read rights; a handle opened for traversal only
// (FILE_TRAVERSE) lists nothing.
WINBASEAPI HANDLE HbFindFirstFileInFolderA(HANDLE hFolder, LPCSTR lpPattern,
                                           LPWIN32_FIND_DATAA lpFindFileData);
// The owner of an open file or folder, as the number of its account.
// Stands for the owner in the object's security descriptor, which this
// layer does not keep: a folder made by a run is told from another of its
// name by its owner as well as by its index.
WINBASEAPI BOOL HbGetFileOwner(HANDLE hFile, LPDWORD lpOwner);

// A module's resource area, standing for the resource data directory entry
// of an image. The resource stub that the resource compiler generates for
// each module registers its area when the module is mapped (area and size
// inside the module; its offset from the base is the directory entry) and
// unregisters it when unmapped: the one load-time registration of a module.
// Registration makes the area's data entries relative to the module base.
WINBASEAPI void HbRegisterResourceArea(HMODULE module, LPVOID area, DWORD size);
WINBASEAPI void HbUnregisterResourceArea(HMODULE module);
// The resource data directory entry of a module instance (NULL: the
// program), as read from the image's optional header: the area's offset
// from the base and its size. FALSE, with ERROR_RESOURCE_DATA_NOT_FOUND,
// when the module has no area.
WINBASEAPI BOOL HbGetResourceDirectoryEntry(HMODULE module, DWORD* rva, DWORD* size);
// The resource area of a module file, read without loading the module:
// the resource directory and the data after it (*area, *size), and the
// offset its data entries count from (*dataBase: an entry's OffsetToData
// minus it is the data's offset in the area). Stands for walking an image
// file's section table to its resource directory: our modules are ELF files
// that keep the area in their ".rsrc" section (PE files are read too). The
// name is found without regard to case; only regular files are read, every
// offset and size bounded by the file. FALSE with the last error set when
// there is no area. The copy is released with HbFreeModuleFileResources.
WINBASEAPI BOOL HbModuleFileResources(LPCSTR path, LPCVOID* area, DWORD* size, DWORD* dataBase);
WINBASEAPI void HbFreeModuleFileResources(LPCVOID area);
// Memory (read/write, zeroed) that lies above the module base by less than
// 4 GiB, so that its offset from the base fits a data entry: stands for
// memory inside the image's own address range. NULL with
// ERROR_NOT_ENOUGH_MEMORY when none can be had. Freed with HbFreeNearModule.
WINBASEAPI LPVOID HbAllocNearModule(HMODULE module, SIZE_T size);
WINBASEAPI BOOL HbFreeNearModule(LPVOID block);

// The crash guard, standing for a structured exception frame around a
// function: runs function(argument) on the calling thread. A fault there
// (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) calls filter once, on a stack
// of its own with the faulting frames left as they were, with the
// platform's exception code and address and the faulting registers; the
// filter may write files, start a process and wait for it. When it answers
// EXCEPTION_EXECUTE_HANDLER the function is left: FALSE (last error
// ERROR_UNHANDLED_EXCEPTION) with the exception code in *result. Any other
// answer, and a fault on another thread, take the default course (the
// process ends). TRUE with the function's value in *result when it returns.
typedef DWORD(WINAPI* HB_GUARDED_FUNCTION)(LPVOID argument);
typedef LONG(WINAPI* HB_EXCEPTION_FILTER)(EXCEPTION_POINTERS* exception);
WINBASEAPI BOOL HbGuardedCall(HB_GUARDED_FUNCTION function, LPVOID argument, HB_EXCEPTION_FILTER filter,
                              LPDWORD result);

// The process that sent the message this thread's window procedure handles
// now (the innermost, as InSendMessageEx names it), or 0 when it handles no
// sent message. Stands for the sending thread the platform keeps with each
// sent message: for another process's message it is the process the kernel
// names as the peer of the connection the message came on, never a value
// the message carries.
WINBASEAPI DWORD HbInSendMessageProcessId(void);

// The dialog whose modal loop runs innermost on this thread, or 0. Stands
// for the modal loop's own message filter: the class library lets its
// windows pre-translate input that the platform's dialog loop reads.
WINBASEAPI HWND HbActiveModalDialog(void);

// Private profiles read many times over, standing for the platform's own
// cache of a profile file. HbProfileWriteCount is a number that moves
// whenever any process of the machine writes a profile through
// WritePrivateProfileStringA or WritePrivateProfileSectionA; reading it costs
// no system call, so a value taken from a profile may be kept while the
// number stays. HbGetCachedProfileStringA answers as GetPrivateProfileStringA
// from the copy of the file this process last read, looking at the file
// again only when the number moved since: a file changed by other means
// than the profile functions is seen after the next profile write (or a
// GetPrivateProfile* read of it, which always looks at the file).
WINBASEAPI DWORD64 HbProfileWriteCount(void);
WINBASEAPI DWORD HbGetCachedProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                           LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName);
