// Waitable kernel objects: events, mutexes, semaphores, threads, processes.
#pragma once

#include <string>

#include "core/handles.h"
#include "core/shared.h"

namespace hb {

enum class wait_kind { event, mutex, semaphore, thread, process };

class waitable : public kobject {
 public:
  explicit waitable(wait_kind k) : kind(k) {}
  ~waitable() override;
  waitable* as_waitable() override { return this; }

  const wait_kind kind;
  // Named objects keep their state in the shared table (slot >= 0).
  int slot = -1;
  sync_state local{};
  // The access list of the descriptor the object was made with, as text
  // (core/security.h); "" without one.
  std::string dacl;

  sync_state& state() { return slot >= 0 ? shared_at(slot).state : local; }
};

// Marks a thread or process object ended and wakes its waiters.
void signal_ended(waitable& w);

// Kernel object names: "Global\" and "Local\" name the same namespace.
// Returns false (error set) when the name is too long.
bool normalize_object_name(const char* name, std::string& out);

}  // namespace hb
