// What hb_cmn's four dialogs share: counting, the title, the modal run of
// the dialog's template from hb_cmn's resources, and the call log.
#pragma once

#include <cstdint>
#include <string>

#include <windows.h>

#include "call_log.h"

namespace hb::host {

// The steps a dialog adds to the common run.
class dialog_steps {
 public:
  virtual ~dialog_steps() = default;
  // After the title is set: fills the controls.
  virtual void on_init(HWND dialog) = 0;
  // OK: takes the controls' contents; false keeps the dialog open.
  virtual bool on_ok(HWND dialog) = 0;
  // Other commands; true when handled.
  virtual bool on_command(HWND dialog, int id, int code) { return false; }
};

// hb_cmn's own module, whose resources hold the templates.
HINSTANCE hb_cmn_instance();
void set_hb_cmn_instance(HINSTANCE instance);

// Runs a template modally over parent; true when it ended with OK. An
// empty title keeps the template's caption.
bool run_dialog(int template_id, HWND parent, const std::string& title, dialog_steps& steps);

template <class Interface>
class dialog_impl : public Interface, protected dialog_steps {
 public:
  int32_t add_ref() override {
    log_callf("hb_cmn.log", "%s add_ref", name_);
    return ++refs_;
  }
  int32_t release() override {
    log_callf("hb_cmn.log", "%s release", name_);
    int32_t left = --refs_;
    if (left == 0) delete static_cast<dialog_steps*>(this);
    return left;
  }
  bool run(HWND parent) override {
    bool ok = run_dialog(template_id_, parent, title_, *this);
    log_callf("hb_cmn.log", "%s run -> %d", name_, ok ? 1 : 0);
    return ok;
  }
  void set_title(const char* title) override {
    log_callf("hb_cmn.log", "%s set_title %s", name_, quoted(title).c_str());
    title_ = title ? title : "";
  }

 protected:
  dialog_impl(const char* name, int template_id) : name_(name), template_id_(template_id) {}

  const char* name_;  // in the call log: "address_dlg", ...

 private:
  int32_t refs_ = 1;
  int template_id_;
  std::string title_;
};

// Selects characters [start, end) of an edit and gives it the focus: where
// an OK was refused.
void point_at(HWND edit, size_t start, size_t end);
// An edit's whole text.
std::string text_of(HWND control);

}  // namespace hb::host
