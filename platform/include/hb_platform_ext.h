// The few extensions of the layer that system code itself calls, each
// standing for a mechanism of the platform that has no call of its own.
#pragma once

#include <windows.h>

// The last path separator (`\` or `/`) in path, or NULL. Stands for the
// search for the last backslash in a Windows path: here paths are POSIX
// paths and either separator counts.
WINBASEAPI LPSTR HbPathLastSeparator(LPCSTR path);
WINBASEAPI LPWSTR HbPathLastSeparatorW(LPCWSTR path);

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
// Memory (read/write, zeroed) that lies above the module base by less than
// 4 GiB, so that its offset from the base fits a data entry: stands for
// memory inside the image's own address range. NULL with
// ERROR_NOT_ENOUGH_MEMORY when none can be had. Freed with HbFreeNearModule.
WINBASEAPI LPVOID HbAllocNearModule(HMODULE module, SIZE_T size);
WINBASEAPI BOOL HbFreeNearModule(LPVOID block);

// The dialog whose modal loop runs innermost on this thread, or 0. Stands
// for the modal loop's own message filter: the class library lets its
// windows pre-translate input that the platform's dialog loop reads.
WINBASEAPI HWND HbActiveModalDialog(void);
