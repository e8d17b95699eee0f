// The time filter's dialog: presets, the mode switch, the normalised
// period text and the range check of OK.
#include "ui/date_time_filter_dlg.h"

#include <commctrl.h>

#include "module/log_module.h"
#include "module/resource_ids.h"
#include "ui/periods.h"

namespace {

constexpr int kLastRadio = 1000, kPeriodBox = 1002, kRangeRadio = 1007;
constexpr int kFromDate = 1060, kToDate = 1061, kFromTime = 1062, kToTime = 1063;
// The controls of the range mode, which apply_mode switches together.
constexpr int kPickers[] = {kFromDate, kToDate, kFromTime, kToTime};
constexpr int kMaxPeriodText = 256;

date_time_parts now_parts() {
  SYSTEMTIME now = {};
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

// Hands over the full date and time, whichever part the picker shows.
void set_picker(HWND dialog, int id, const date_time_parts& p) {
  SYSTEMTIME t = {};
  t.wYear = static_cast<WORD>(p.year);
  t.wMonth = static_cast<WORD>(p.month);
  t.wDay = static_cast<WORD>(p.day);
  t.wHour = static_cast<WORD>(p.hour);
  t.wMinute = static_cast<WORD>(p.minute);
  t.wSecond = static_cast<WORD>(p.second);
  SendDlgItemMessageA(dialog, id, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&t));
}

SYSTEMTIME picker_time(HWND dialog, int id) {
  SYSTEMTIME t = {};
  SendDlgItemMessageA(dialog, id, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&t));
  return t;
}

// The date of one picker and the time of day of another.
date_time_parts read_moment(HWND dialog, int date_id, int time_id) {
  // Each picker holds a complete moment, of which only one half counts. If the date picker holds 3
  // May 10:00 and the time picker 1 May 14:30, the result is 3 May 14:30.
  const SYSTEMTIME d = picker_time(dialog, date_id), t = picker_time(dialog, time_id);
  return {d.wYear, d.wMonth, d.wDay, t.wHour, t.wMinute, t.wSecond};
}

// Turns a moment into a single number, so that on_ok can compare two of them directly.
double date_of(const date_time_parts& p) {
  return variant_date(p.year, p.month, p.day, p.hour, p.minute, p.second);
}

}  // namespace

// The clock is read once and to is copied from from, so both ends are equal at first, a range that
// on_ok accepts. This relies on from being declared before to.
date_time_filter_dlg::date_time_filter_dlg() : dlg_impl(IDD_TIME_FILTER), from(now_parts()), to(from) {}

LRESULT date_time_filter_dlg::on_help(HELPINFO* info) { return show_dialog_help(window, info); }

LRESULT date_time_filter_dlg::on_init_dialog() {
  run_opening_steps();
  size_t count = 0;
  const time_period* presets = preset_periods(&count);
  for (size_t i = 0; i < count; ++i) {
    const _string text = format_period(&presets[i]);
    if (!text.empty()) SendDlgItemMessageA(window, kPeriodBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  // The text is set directly instead of selecting an entry, so a period that is not among the
  // presets shows as well.
  SetDlgItemTextA(window, kPeriodBox, format_period(&period).c_str());
  // CheckDlgButton does not clear the other button of a pair, so both are set.
  CheckDlgButton(window, kLastRadio, last_mode ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(window, kRangeRadio, last_mode ? BST_UNCHECKED : BST_CHECKED);
  SetFocus(GetDlgItem(window, last_mode ? kLastRadio : kRangeRadio));
  set_picker(window, kFromDate, from);
  set_picker(window, kFromTime, from);
  set_picker(window, kToDate, to);
  set_picker(window, kToTime, to);
  // Setting the buttons by code sends no BN_CLICKED, so the controls are enabled to match here.
  apply_mode(last_mode);
  return 0;
}

void date_time_filter_dlg::apply_mode(bool last) {
  EnableWindow(GetDlgItem(window, kPeriodBox), last);
  for (int id : kPickers) EnableWindow(GetDlgItem(window, id), !last);
}

void date_time_filter_dlg::read_period() {
  char text[kMaxPeriodText + 1] = {};
  GetDlgItemTextA(window, kPeriodBox, text, kMaxPeriodText);
  parse_period(text, &period);
}

LRESULT date_time_filter_dlg::on_command(WPARAM wparam) {
  const int id = LOWORD(wparam);
  // Either button leads here, and the state of the "last" button decides, not the id that was
  // clicked.
  if ((id == kLastRadio || id == kRangeRadio) && HIWORD(wparam) == BN_CLICKED)
    apply_mode(IsDlgButtonChecked(window, kLastRadio) == BST_CHECKED);
  // On leaving the box, the text is parsed and written back in its normal form, which shows the
  // user how it was understood.
  if (id == kPeriodBox && HIWORD(wparam) == CBN_KILLFOCUS) {
    read_period();
    SetDlgItemTextA(window, kPeriodBox, format_period(&period).c_str());
  }
  return dlg_impl::on_command(wparam);
}

// The members are written before the check, so after a refused range they already hold what the
// controls show. The period is read again because Enter can trigger OK while the box still has the
// focus, before CBN_KILLFOCUS.
void date_time_filter_dlg::on_ok() {
  last_mode = IsDlgButtonChecked(window, kLastRadio) == BST_CHECKED;
  read_period();
  from = read_moment(window, kFromDate, kFromTime);
  to = read_moment(window, kToDate, kToTime);
  // The order of the dates matters only in range mode. Equal ends pass; a to moment one second
  // before from is refused.
  if (last_mode || date_of(to) >= date_of(from)) {
    end_dialog(IDOK);
    return;
  }
  MessageBoxA(window, load_string_resource(IDS_DATE_RANGE_ORDER).c_str(),
              load_string_resource(IDS_DATE_RANGE_ERROR).c_str(), MB_OK | MB_ICONERROR);
  HWND to_date = GetDlgItem(window, kToDate);
  SendMessageA(to_date, DTM_CLOSEMONTHCAL, 0, 0);
  SetFocus(to_date);
}
