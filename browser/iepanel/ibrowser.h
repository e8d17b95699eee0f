// The two services the band offers its pane dialog. Used by the band and
// the pane dialog.
#pragma once

#include <windows.h>

class ibrowser {
 public:
  virtual ~ibrowser() = default;
  // Reloads the page shown, bypassing caches.
  virtual HRESULT refresh() = 0;
  // The host of the page shown, with its NUL, into buffer when it holds it;
  // answers the length with the NUL, 0 when there is none.
  virtual DWORD get_current_host(char* buffer, DWORD size) = 0;
};
