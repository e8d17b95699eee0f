// The date and time picker ("SysDateTimePick32"): its state and the
// functions of its parts (format, model, view geometry, painting, input,
// the drop-down month calendar), each in its own file.
#pragma once

#include <string>
#include <vector>

#include "commctrl/common.h"
#include "win/datetime.h"

namespace hb::cc::dtp {

enum class part {
  literal,
  year,
  month,
  month_name,
  day,
  weekday,
  hour12,
  hour24,
  minute,
  second,
  ampm,
};

// One piece of the shown text: a value of the date or time, or literal text.
struct field {
  part kind = part::literal;
  int size = 1;         // how many letters the format gave ("MM": 2)
  std::string literal;  // the text of a literal
};

struct picker_state {
  HWND hwnd = nullptr;
  SYSTEMTIME value{};
  SYSTEMTIME range[2]{};  // least and greatest, as DTM_SETRANGE gave them
  DWORD range_flags = 0;  // GDTR_MIN, GDTR_MAX
  std::string format;     // DTM_SETFORMATA's; empty: the style's
  std::vector<field> fields;
  int selected = -1;      // the field the keys change
  std::string typed;      // digits typed into the selected field so far
  HFONT font = nullptr;
  HWND calendar = nullptr;  // the drop-down while it is open
  bool closing = false;
};

picker_state* get(HWND hwnd);
DWORD style(const picker_state& s);

// --- Format (date_format.cpp) ---
// The fields of a format ("M/d/yyyy", "h:mm:ss tt", quoted literals).
std::vector<field> parse_format(const std::string& format);
// The format a style shows when none is set.
std::string style_format(DWORD style);
std::string field_text(const field& f, const SYSTEMTIME& t);
bool editable(const field& f);
const char* month_name(int month);  // 1-12
int days_in_month(int year, int month);
int day_of_week(int year, int month, int day);  // 0 = Sunday

// --- Model (date_model.cpp) ---
bool valid_time(const SYSTEMTIME& t);
LRESULT set_system_time(picker_state& s, WPARAM flag, const SYSTEMTIME* t);
LRESULT get_system_time(const picker_state& s, SYSTEMTIME* out);
LRESULT set_range(picker_state& s, DWORD flags, const SYSTEMTIME* limits);
LRESULT get_range(const picker_state& s, SYSTEMTIME* out);
void set_format(picker_state& s, const char* format);
// A value the user chose: kept within the range; DTN_DATETIMECHANGE when it changed.
void user_change(picker_state& s, SYSTEMTIME t);
// Up and Down on the selected field, wrapping.
void step_field(picker_state& s, int delta);
// A digit (or A and P for the AM/PM field) typed into the selected field.
void type_char(picker_state& s, char c);

// --- View (date_view.cpp) ---
struct layout {
  std::vector<RECT> fields;  // one for each field
  RECT button{};             // the drop-down button, or the up-down arrows
};
layout layout_of(picker_state& s);
// What field i shows now (a year being typed shows its digits).
std::string shown_text(const picker_state& s, size_t i);
// The whole text shown (WM_GETTEXT).
std::string shown_line(const picker_state& s);
bool has_calendar(const picker_state& s);  // no calendar with DTS_UPDOWN
int hit_field(picker_state& s, POINT p);   // an editable field, or -1
void select_field(picker_state& s, int i);
void move_selection(picker_state& s, int direction);

// --- Painting (date_paint.cpp) ---
void paint(HWND hwnd, HDC hdc);

// --- Input (date_input.cpp) ---
LRESULT dlg_code(const picker_state& s, const MSG* m);
void on_key_down(picker_state& s, WPARAM key, bool alt);
void on_button_down(picker_state& s, POINT p);
void on_set_focus(picker_state& s);
void on_kill_focus(picker_state& s);

// --- The drop-down month calendar (date_calendar.cpp) ---
void drop_down(picker_state& s);
void close_up(picker_state& s);

}  // namespace hb::cc::dtp

namespace hb::cc {

// The window procedures of the class and of its drop-down, registered at
// the platform attach.
LRESULT CALLBACK date_picker_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK date_drop_down_proc(HWND, UINT, WPARAM, LPARAM);
constexpr char kDateDropDownClass[] = "HbDateDropDown";

}  // namespace hb::cc
