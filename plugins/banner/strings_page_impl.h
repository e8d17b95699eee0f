// strings_page_impl: a property page (or a dialog run alone) that edits a
// list of strings with an edit box, a list box and Add, Remove and Modify.
// The banner blocker's keyword page and trusted sites dialog are built on
// it; the DNS cache plug-in links it too.
#pragma once

#include <string>

#include "plugin_fw/sheets/page_impl.h"
#include "string_list_ex.h"

namespace strings_page_ids {
constexpr int edit = 1047;
constexpr int list = 1031;
constexpr int add = 1030;
constexpr int remove = 1013;
constexpr int modify = 1012;
}  // namespace strings_page_ids

class strings_page_impl : public page_impl {
 public:
  explicit strings_page_impl(int template_id) : page_impl(template_id) {}

  LRESULT on_init_dialog() override;
  LRESULT on_command(WPARAM wparam) override;

  // Turns an entered text into the stored form; nothing by default.
  virtual void normalise(std::string& text) { (void)text; }
  virtual void update_buttons();
  // The list the page shows at opening and takes the list box's items into.
  virtual string_list_ex& edited_list() = 0;
  // Whether a normalised text may enter the list.
  virtual bool acceptable(const std::string& text) { return !text.empty(); }
  // Whether the list can be edited now (a page's check box).
  virtual bool editing_enabled() { return true; }

 protected:
  // The edit box's text, at most 255 bytes, normalised.
  std::string entered();
  // The list box item equal to text without regard to case, or -1.
  int find_item(const std::string& text);
  // The list box's items (empty ones skipped) become the edited list.
  void take_items();
  void fill_list();
  void select_and_show(int index);
  // The list changed: the sheet, or the dialog's owner, hears of it.
  void mark_changed() { set_modified(true); }

 private:
  void add();
  void modify();
  void remove();
  void select_typed();
  void show_text(const std::string& text);

  bool showing = false;  // the edit box is being filled, not typed in
};
