// The fetch thread's pause by the window thread, nested or not.
#include "grid/sync_object.h"

std::atomic<fetch_step_hook> g_fetch_step_hook{nullptr};

sync_gate::sync_gate()
    : go_(CreateEventA(nullptr, TRUE, TRUE, nullptr)),
      idle_(CreateEventA(nullptr, TRUE, TRUE, nullptr)) {}

sync_gate::~sync_gate() {
  if (go_) CloseHandle(go_);
  if (idle_) CloseHandle(idle_);
}

sync_object::sync_object(sync_gate& gate) : gate_(gate) {
  if (!gate_.idle_) return;
  if (gate_.depth_++ > 0) return;
  ++gate_.takes_;
  ResetEvent(gate_.go_);
  WaitForSingleObject(gate_.idle_, INFINITE);
}

sync_object::~sync_object() {
  if (!gate_.idle_) return;
  if (--gate_.depth_ > 0) return;
  SetEvent(gate_.go_);
}
