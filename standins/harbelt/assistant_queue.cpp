// The host's rule assistant queue: a thread with a message loop that runs the plug-ins' questions.
#include "assistant_queue.h"

#include <cstdio>
#include <string>

#include "call_log.h"
#include "host_record.h"

namespace {

constexpr UINT kWork = WM_APP + 10;

std::string item_name(learning_item* item) {
  char text[32];
  std::snprintf(text, sizeof text, "%s", item->get_owner_name() ? item->get_owner_name() : "?");
  return text;
}

}  // namespace

assistant_queue::~assistant_queue() {
  stop();
  CloseHandle(closed);
}

void assistant_queue::start() {
  // The thread's queue exists before anything is posted to it.
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  thread = std::thread([this, ready] {
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    thread_id = GetCurrentThreadId();
    SetEvent(ready);
    run();
  });
  WaitForSingleObject(ready, INFINITE);
  CloseHandle(ready);
}

intptr_t assistant_queue::add(learning_item* item) {
  if (!item) return 0;
  {
    std::lock_guard held(lock);
    if (stopping) {
      hb::host::record_call("assistant_queue add " + item_name(item) + " refused: stopping");
      item->destroy();
      return 0;
    }
    pending.push_back(item);
    hb::host::record_call("assistant_queue add " + item_name(item));
    if (!thread.joinable()) start();
  }
  PostThreadMessageA(thread_id, kWork, 0, 0);
  return 1;
}

intptr_t assistant_queue::drop_module(HINSTANCE module) {
  std::deque<learning_item*> dropped;
  {
    std::lock_guard held(lock);
    for (auto at = pending.begin(); at != pending.end();)
      if ((*at)->get_module() == module) {
        dropped.push_back(*at);
        at = pending.erase(at);
      } else {
        ++at;
      }
  }
  hb::host::record_call("assistant_queue drop_module -> " + std::to_string(dropped.size()));
  for (learning_item* item : dropped) item->destroy();
  return 1;
}

learning_item* assistant_queue::next() {
  std::lock_guard held(lock);
  if (pending.empty() || stopping) return nullptr;
  current = pending.front();
  pending.pop_front();
  return current;
}

bool assistant_queue::idle() {
  std::lock_guard held(lock);
  return pending.empty() && !current;
}

void assistant_queue::process(learning_item* item) {
  const std::string name = item_name(item);
  const bool ask = item->pre_invoke();
  hb::host::record_call("assistant_queue pre_invoke " + name + " -> " + (ask ? "1" : "0"));
  bool stopped;
  {
    std::lock_guard held(lock);
    stopped = stopping;
  }
  // A quit posted by stop also ends a dialog that opens after it.
  if (ask && !stopped) {
    const bool chosen = item->show_dialog(parent);
    hb::host::record_call("assistant_queue show_dialog " + name + " -> " + (chosen ? "1" : "0"));
    if (chosen) {
      const bool applied = item->post_invoke();
      hb::host::record_call("assistant_queue post_invoke " + name + " -> " + (applied ? "1" : "0"));
    }
  }
  wait_for_close();
  item->destroy();
  hb::host::record_call("assistant_queue destroy " + name);
}

void assistant_queue::wait_for_close() {
  for (;;) {
    {
      std::lock_guard held(lock);
      if (!closing) {
        current = nullptr;
        return;
      }
    }
    // Blocking on the lock here would leave stop's sent messages unanswered.
    if (MsgWaitForMultipleObjects(1, &closed, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0) {
      MSG msg;
      PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    }
  }
}

void assistant_queue::run() {
  for (MSG msg; GetMessageA(&msg, nullptr, 0, 0) > 0;) {
    if (msg.hwnd || msg.message != kWork) {
      DispatchMessageA(&msg);
      continue;
    }
    while (learning_item* item = next()) process(item);
    if (idle() && on_idle) on_idle();
  }
}

void assistant_queue::stop() {
  std::deque<learning_item*> left;
  learning_item* shown = nullptr;
  {
    std::lock_guard held(lock);
    if (!thread.joinable()) return;
    stopping = true;
    left.swap(pending);
    shown = current;
    closing = shown != nullptr;
  }
  // Without the lock: ending the dialogs sends messages to the queue thread.
  if (shown) {
    const bool ended = shown->close_dialogs(thread_id);
    hb::host::record_call(std::string("assistant_queue close_dialogs -> ") + (ended ? "1" : "0"));
    {
      std::lock_guard held(lock);
      closing = false;
    }
    SetEvent(closed);
  }
  for (learning_item* item : left) item->destroy();
  PostThreadMessageA(thread_id, WM_QUIT, 0, 0);
  thread.join();
}
