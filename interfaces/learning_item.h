// learning_item: a question a content plug-in hands to the host's rule
// assistant queue (rule_assistant_queue::add). The queue asks it on a
// thread of its own whether a dialog is still needed, shows the dialog,
// lets it apply the answer and destroys it; it can end its dialogs from
// another thread. The plug-ins implement it, the stand-in host and tests
// call it.
#pragma once

#include <windows.h>

class learning_item {
 public:
  virtual const char* get_owner_name() = 0;
  virtual bool reserved() = 0;
  // Deletes the object.
  virtual void destroy() = 0;
  // The module the item's code lives in (the queue drops a module's items).
  virtual HINSTANCE get_module() = 0;
  // true when the dialog is still needed; false when the item answered
  // without one.
  virtual bool pre_invoke() = 0;
  // Applies the dialog's answer (after show_dialog answered true).
  virtual bool post_invoke() = 0;
  // The modal dialog; true when it ended with a choice.
  virtual bool show_dialog(HWND parent) = 0;
  // Ends the item's dialogs on that thread; false when it shows none.
  virtual bool close_dialogs(DWORD thread_id) = 0;

 protected:
  ~learning_item() = default;
};
