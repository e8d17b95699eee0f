// A section shared between processes, locked through its named mutex.
#include "base/module.h"

void* shared_section::lock(DWORD milliseconds) {
  if (!mutex) return nullptr;
  switch (WaitForSingleObject(mutex, milliseconds)) {
    case WAIT_OBJECT_0:
    // The owner died holding it: the wait made this thread the owner, and
    // refusing the view would keep the channel locked for good.
    case WAIT_ABANDONED:
      return view;
    default:
      return nullptr;
  }
}

bool shared_section::unlock() {
  if (!mutex) return false;
  ReleaseMutex(mutex);
  return true;
}
