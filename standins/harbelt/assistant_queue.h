// The host's rule assistant queue: the questions plug-ins hand over, run
// one after the other on a thread of its own with a message loop (asked
// first, then their dialog over the main window, then the answer applied,
// then destroyed). Every step is journaled.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <windows.h>

#include "interfaces/host_services.h"
#include "interfaces/learning_item.h"

class assistant_queue : public rule_assistant_queue {
 public:
  explicit assistant_queue(HWND& parent) : parent(parent) {}
  ~assistant_queue();
  assistant_queue(const assistant_queue&) = delete;
  assistant_queue& operator=(const assistant_queue&) = delete;

  intptr_t add(learning_item* item) override;
  // The module's pending questions are destroyed; one in progress runs on.
  intptr_t drop_module(HINSTANCE module) override;

  // Ends the dialog in progress (close_dialogs with the queue thread's
  // id), destroys what waits and ends the thread.
  void stop();
  // Nothing waits and nothing is in progress.
  bool idle();
  // Called on the queue's thread whenever it has become idle.
  std::function<void()> on_idle;

 private:
  void start();
  void run();
  // Takes the next question; null when none waits.
  learning_item* next();
  void process(learning_item* item);
  // Waits, serving sent messages, until stop has done with the current item.
  void wait_for_close();

  HWND& parent;
  std::mutex lock;
  std::deque<learning_item*> pending;
  learning_item* current = nullptr;
  std::thread thread;
  std::atomic<DWORD> thread_id{0};
  bool stopping = false;
  // While stop ends the current item's dialogs: the item stays alive, and
  // the queue thread keeps serving the messages stop sends it.
  bool closing = false;
  HANDLE closed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
};
