// The entries of a rule as the rule description control of hb_ctrls reads
// them (RULE_ENTRY), hb_log's column filters as saved, SQL-producing
// entries (LOG_RULE_ENTRY), and the owner of a list of column filters
// (rule_entry_site: the filter editor or the log grid). hb_ctrls reads the
// fields marked and conjunction directly, so their place behind the class
// table is part of the contract; so is the order of the operations.
#pragma once

#include <cstdint>

#include <windows.h>

#include "interfaces/field_request.h"

// Notification codes the owner passes between its column filters.
namespace rule_notify {
constexpr int ask_protocol = 101;      // which protocol is selected; -1 from all others
constexpr int protocol_changed = 102;  // re-evaluate what depends on other filters
constexpr int values_changed = 1124;   // the sender's values changed
}  // namespace rule_notify

// Enabled states of a column filter.
namespace rule_state {
constexpr int off = 0;
constexpr int on = 1;
constexpr int suspended = 2;  // a port filter while no TCP or UDP is selected
}  // namespace rule_state

class RULE_ENTRY {
 public:
  virtual const char* get_type_name() = 0;
  // Enough values to be used; the control marks entries without.
  virtual bool has_values() = 0;
  virtual int get_line_count() = 0;
  // Opens the value dialog over parent; true when the values changed.
  virtual bool edit(HWND parent, int line) = 0;
  // The plain part of a line; null for a line the entry lacks.
  virtual const char* get_description_line(int line) = 0;
  // The clickable value of a line.
  virtual const char* get_description(int line) = 0;
  virtual bool is_rule_ok() = 0;

  uint8_t marked = 0;       // 1: the value is missing or incomplete (drawn red)
  int32_t conjunction = 0;  // 0 none, 1 "or", 2 "and" before the entry

 protected:
  ~RULE_ENTRY() = default;
};

class rule_entry_site;

class LOG_RULE_ENTRY : public RULE_ENTRY {
 public:
  virtual ~LOG_RULE_ENTRY() = default;
  virtual int get_kind() = 0;
  // The property-bag text into buffer when it is shorter than capacity.
  virtual bool save_text(char* buffer, int capacity) = 0;
  virtual bool load_text(const char* text) = 0;
  // The condition on the entry's own column (column is not used) when it
  // is shorter than capacity.
  virtual bool get_sql(const char* column, char* buffer, int capacity) = 0;
  virtual void set_enabled(int state) = 0;
  virtual int is_enabled() = 0;
  // One raw value as the value dialogs list it; false: not listed.
  virtual bool format_value(format_value_record* record) = 0;
  virtual void set_site(rule_entry_site* site) = 0;
  // A broadcast from the site; -1 when not handled.
  virtual int notify(int code, intptr_t a, intptr_t b) = 0;

  int32_t enabled = rule_state::off;
};

// The owner of a list of column filters while they are edited or used.
class rule_entry_site {
 public:
  // A place in the owner's list; null for none.
  using position = void*;

  // Passes the call to every filter; the last answer other than -1, else -1.
  virtual int notify(int code, intptr_t a, intptr_t b) = 0;
  virtual position first() = 0;
  // Stores the position's filter (null for a column without) and answers
  // the following position; null without touching anything when entry is
  // null.
  virtual position next(position at, LOG_RULE_ENTRY** entry) = 0;
  // The rule description window the owner shows its filters in.
  virtual void set_window(HWND window) = 0;
  virtual HWND get_window() = 0;

 protected:
  ~rule_entry_site() = default;
};

// A rule as the rule description control reads it: its entries one after
// another. hb_log's filter editor gives the control the switched-on filters.
class RULE {
 public:
  using position = void*;

  virtual position first_position() = 0;             // null for none
  virtual position next_position(position at) = 0;  // null after the last
  virtual RULE_ENTRY* entry_at(position at) = 0;
  // The control changed an entry's values (flag 1).
  virtual void set_changed(int flag) = 0;
  // A query of the control's own that hb_log's rules answer with false.
  virtual bool is_reserved() = 0;
  // Whether the rule is switched on.
  virtual bool is_rule_on() = 0;

 protected:
  ~RULE() = default;
};

// Messages to the rule description control, and its notification.
namespace rule_ctrl {
// wparam 1: marks every entry without values, nonzero when none is
// marked; wparam 0: nonzero unless an earlier check left marks.
constexpr UINT check_rule = 1211;
// lparam: the RULE to show, or 0 for none.
constexpr UINT set_rule = 1212;
// WM_COMMAND code to the control's parent after an entry was edited.
constexpr UINT changed = 1199;
}  // namespace rule_ctrl

// The export of hb_ctrls that turns an owner-drawn list box into the rule
// description control; its window, or null.
using subclass_rule_description_fn = HWND (*)(HWND dialog, int control_id);
inline constexpr char subclass_rule_description_name[] = "SubclassRuleDescriptionCtrl";
