// The thread's handle maps: permanent window objects, and temporary objects
// made for handles that have none, freed when the thread goes back to its
// message loop outside every frame of the library.
#pragma once

#include "mfc_internal.h"

namespace hb::mfc {

CWnd* permanent_window(HWND hwnd);
CWnd* permanent_window(thread_state& t, HWND hwnd);
void add_permanent_window(HWND hwnd, CWnd* wnd);
void remove_permanent_window(HWND hwnd);

CWnd* temporary_window(HWND hwnd);
// The same, made by make() when there is none (an object of a derived class).
CWnd* temporary_window(HWND hwnd, CWnd* (*make)());
CMenu* temporary_menu(HMENU menu);
CDC* temporary_dc(HDC dc);
CImageList* temporary_image_list(HIMAGELIST list);
// The object for a drawing handle, made by make() when there is none.
CGdiObject* temporary_gdi_object(HGDIOBJ object, CGdiObject* (*make)());

// Frees every temporary object of the thread.
void free_temporaries();

// The thread's message hook: frees temporaries when the thread takes a
// message outside every frame, and lets window objects pre-translate input
// inside the platform's modal loops.
void ensure_thread_hook();

}  // namespace hb::mfc

// Tests: the number of temporary objects the calling thread holds.
AFX_API int AFXAPI HbMfcTemporaryObjectCount();
