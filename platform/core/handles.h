// The process's handle table: kernel handles are small numbers that name
// reference-counted objects of the layer.
#pragma once

#include <memory>

#include "core/last_error.h"
#include "win/kernel.h"

namespace hb {

// Anything a HANDLE can name. Objects that can be waited on derive from
// waitable (see sync.h).
class waitable;
class kobject {
 public:
  virtual ~kobject() = default;
  // The object as a waitable, without a dynamic cast on the waits' path.
  virtual waitable* as_waitable() { return nullptr; }
};

// Adds obj to the table; returns its new handle (NULL when the table is full).
HANDLE handle_add(std::shared_ptr<kobject> obj);
// The object a handle names, or null (pseudo handles are not in the table).
std::shared_ptr<kobject> handle_get(HANDLE h);
// Removes a handle; the object lives while other handles or users hold it.
bool handle_remove(HANDLE h);

template <class T>
std::shared_ptr<T> handle_get_as(HANDLE h) {
  return std::dynamic_pointer_cast<T>(handle_get(h));
}

// The pseudo handles of GetCurrentProcess and GetCurrentThread.
inline HANDLE current_process_pseudo() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }
inline HANDLE current_thread_pseudo() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2)); }

}  // namespace hb
