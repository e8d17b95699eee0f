// The bar's idle thread: every registered handler is called every 50 ms,
// serialised across all browser processes by the named event
// "browser_plugin". Used by the transfer client and the pane dialog.
#pragma once

#include <mutex>
#include <vector>

#include <windows.h>

class idle_thread;

class idle_handler {
 public:
  idle_handler() = default;
  idle_handler(const idle_handler&) = delete;
  idle_handler& operator=(const idle_handler&) = delete;
  virtual ~idle_handler();
  // Called on the idle thread; it must only post, never wait.
  virtual void on_idle() {}

 protected:
  // A derived object joins once it is fully built and leaves first thing in
  // its destructor, so the idle thread never calls a part-built or
  // part-destroyed object.
  void join_idle(idle_thread& thread);
  void join_idle();
  void leave_idle();

 private:
  idle_thread* joined_ = nullptr;
};

class idle_thread {
 public:
  static constexpr DWORD default_interval = 50;
  static constexpr DWORD lock_timeout = 1000;

  explicit idle_thread(DWORD interval = default_interval,
                       const char* event_name = "browser_plugin");
  ~idle_thread();
  idle_thread(const idle_thread&) = delete;
  idle_thread& operator=(const idle_thread&) = delete;

  // Opens or creates the event and starts the thread at idle priority.
  bool start();
  // Asks the thread to end, waits for it and closes the event.
  void stop();
  bool running() const;
  HANDLE thread_handle() const { return thread_; }
  HANDLE event_handle() const { return event_; }
  // The event the thread sleeps on between ticks.
  HANDLE sleep_handle() const { return wake_; }

  // The lock of all browser processes. True when it was taken within 1000
  // ms; only a caller that took it unlocks.
  bool idle_lock();
  void idle_unlock();

  // Registration; the first handler starts the thread, the last stops it.
  void add(idle_handler* handler);
  size_t remove(idle_handler* handler);
  size_t count() const;

 private:
  static DWORD WINAPI thread_proc(LPVOID self);
  void run();
  bool stop_asked() const;
  // One handler call under both locks; false once the walk is past the end.
  bool call_handler(size_t index);

  const DWORD interval_;
  const char* const event_name_;
  // Guards the list and every handler call: a handler removed is never
  // called again once remove has returned.
  mutable std::mutex list_lock_;
  std::vector<idle_handler*> handlers_;
  // Serialises start and stop.
  std::mutex control_lock_;
  HANDLE thread_ = nullptr;
  HANDLE event_ = nullptr;
  HANDLE wake_ = nullptr;  // ends the thread's sleep at a stop request
  volatile LONG stop_counter_ = 0;
};

// The module's idle thread (50 ms, "browser_plugin").
idle_thread& module_idle_thread();
