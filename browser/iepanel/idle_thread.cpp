// The idle thread, its handler list and the lock shared by browser processes.
#include "idle_thread.h"

#include <algorithm>
#include <cassert>

idle_handler::~idle_handler() {
  leave_idle();
}

void idle_handler::join_idle(idle_thread& thread) {
  if (joined_) return;
  joined_ = &thread;
  thread.add(this);
}

void idle_handler::join_idle() {
  join_idle(module_idle_thread());
}

void idle_handler::leave_idle() {
  if (!joined_) return;
  idle_thread* thread = joined_;
  joined_ = nullptr;
  thread->remove(this);
}

idle_thread::idle_thread(DWORD interval, const char* event_name)
    : interval_(interval), event_name_(event_name) {}

idle_thread::~idle_thread() {
  stop();
}

bool idle_thread::start() {
  std::lock_guard<std::mutex> hold(control_lock_);
  if (thread_) return true;
  if (!event_) {
    event_ = OpenEventA(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, event_name_);
    // Auto-reset: a wait that succeeds takes the lock, so two waiters never
    // both pass.
    if (!event_) event_ = CreateEventA(nullptr, FALSE, TRUE, event_name_);
  }
  if (!wake_) wake_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!wake_) return false;
  ResetEvent(wake_);
  InterlockedExchange(&stop_counter_, 0);
  thread_ = CreateThread(nullptr, 0, thread_proc, this, 0, nullptr);
  if (!thread_) return false;
  SetThreadPriority(thread_, THREAD_PRIORITY_IDLE);
  return true;
}

void idle_thread::stop() {
  std::lock_guard<std::mutex> hold(control_lock_);
  if (thread_) {
    InterlockedIncrement(&stop_counter_);
    SetThreadPriority(thread_, THREAD_PRIORITY_NORMAL);
    SetEvent(wake_);
    // Handlers only post, so the thread ends within one handler call and
    // one lock wait; it is never terminated.
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
  }
  if (event_) {
    CloseHandle(event_);
    event_ = nullptr;
  }
  if (wake_) {
    CloseHandle(wake_);
    wake_ = nullptr;
  }
}

bool idle_thread::running() const {
  return thread_ != nullptr;
}

bool idle_thread::idle_lock() {
  if (!event_) return false;
  return WaitForSingleObject(event_, lock_timeout) == WAIT_OBJECT_0;
}

void idle_thread::idle_unlock() {
  if (event_) SetEvent(event_);
}

void idle_thread::add(idle_handler* handler) {
  bool first;
  {
    std::lock_guard<std::mutex> hold(list_lock_);
    first = handlers_.empty();
    handlers_.push_back(handler);
  }
  if (first || !event_) start();
}

size_t idle_thread::remove(idle_handler* handler) {
  size_t left;
  {
    std::lock_guard<std::mutex> hold(list_lock_);
    auto found = std::find(handlers_.begin(), handlers_.end(), handler);
    if (found != handlers_.end()) handlers_.erase(found);
    left = handlers_.size();
  }
  if (left == 0) stop();
  return left;
}

size_t idle_thread::count() const {
  std::lock_guard<std::mutex> hold(list_lock_);
  return handlers_.size();
}

DWORD WINAPI idle_thread::thread_proc(LPVOID self) {
  static_cast<idle_thread*>(self)->run();
  return 0;
}

bool idle_thread::stop_asked() const {
  return InterlockedCompareExchange(const_cast<LONG*>(&stop_counter_), 0, 0) != 0;
}

bool idle_thread::call_handler(size_t index) {
  {
    std::lock_guard<std::mutex> hold(list_lock_);
    if (index >= handlers_.size()) return false;
  }
  // A lock wait that times out proceeds; only a taken lock is given back.
  const bool locked = idle_lock();
  bool more;
  {
    std::lock_guard<std::mutex> hold(list_lock_);
    more = index < handlers_.size();
    if (more) handlers_[index]->on_idle();
  }
  if (locked) idle_unlock();
  return more;
}

void idle_thread::run() {
  while (!stop_asked()) {
    for (size_t i = 0;; ++i) {
      if (stop_asked()) return;
      if (!call_handler(i)) break;
    }
    if (stop_asked()) return;
    WaitForSingleObject(wake_, interval_);
  }
}

idle_thread& module_idle_thread() {
  static idle_thread thread;
  return thread;
}
