// One object's own window procedure. Each thunk is a slot of a code page
// that is written once and then made read-and-execute only; the slot loads
// its object from a parallel data page over the first argument and jumps to
// the common entry. No page is ever writable and executable at once.
#pragma once

#include <windows.h>

class win_impl;

class window_thunk {
 public:
  explicit window_thunk(win_impl* object);
  ~window_thunk();
  window_thunk(const window_thunk&) = delete;
  window_thunk& operator=(const window_thunk&) = delete;

  // Null when no slot could be had.
  WNDPROC proc() const { return proc_; }

 private:
  void* slot_ = nullptr;
  WNDPROC proc_ = nullptr;
};
