// stat_view's counters: the day and week stamps, their registry values and
// the increments.
#include <cstdio>

#include "plugin_fw/stat/stat_view.h"

namespace {

// Keeps the session, day and week counts of the counters and mirrors the day and week ones in the
// registry. load_counters and reset_counters open the key; until one of them has, reads give 0 and
// writes do nothing, so increments stay in memory. An increment first brings a counter whose day
// or week has passed to date, then adds, stores both counts and repaints the cell. Display
// compares the stamps again, so a pane redrawn after midnight shows 0 for today without waiting
// for an increment.
constexpr char kCountersKey[] = "Software\\Quellor\\Harbelt Firewall\\Counters\\";
constexpr ULONGLONG kTicksPerDay = 864000000000ULL;  // 100-nanosecond ticks

constexpr char kDayValue[] = "Counter%dDay";
constexpr char kWeekValue[] = "Counter%dWeek";
constexpr char kStoredDayValue[] = "Counter%dStoredDay";
constexpr char kStoredWeekValue[] = "Counter%dStoredWeek";

stat_stamps stamps_now() {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  return stamps_of(local);
}

}  // namespace

void free_counter(_counter* counter) {
  delete counter;
}

// Day numbers since 1 January 1601 carry the year, unlike the day of the
// year: a count of the same day a year ago is not today's, and a week that
// spans New Year stays one week.
stat_stamps stamps_of(const SYSTEMTIME& local) {
  SYSTEMTIME date = local;
  date.wHour = date.wMinute = date.wSecond = date.wMilliseconds = 0;
  // Stays zero if the conversion refuses the date, and today is then 0.
  FILETIME ft{};
  SystemTimeToFileTime(&date, &ft);
  ULONGLONG ticks = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  int today = static_cast<int>(ticks / kTicksPerDay);
  // wDayOfWeek is 0 on Sunday, so subtracting it gives the Sunday on or before the date: a
  // Wednesday (3) with day number 149998 gives 149995, and so does every other day of that week.
  return stat_stamps{today, today - static_cast<int>(local.wDayOfWeek)};
}

bool stat_view::open_counters_key() {
  // Opened once and kept for later reads and writes; the destructor closes it.
  if (counters_key) return true;
  std::string path = std::string(kCountersKey) + log_node.c_str();
  if (RegOpenKeyA(HKEY_LOCAL_MACHINE, path.c_str(), &counters_key) == ERROR_SUCCESS) return true;
  if (RegCreateKeyA(HKEY_LOCAL_MACHINE, path.c_str(), &counters_key) == ERROR_SUCCESS) return true;
  counters_key = nullptr;  // the counts stay in memory only
  return false;
}

DWORD stat_view::read_value(const char* format, uint32_t id) {
  if (!counters_key) return 0;
  // The longest name, "Counter-2147483648StoredWeek", takes 28 characters and its zero, so no id
  // is cut off.
  char name[48];
  std::snprintf(name, sizeof name, format, static_cast<int>(id));
  DWORD value = 0, type = 0, size = sizeof value;
  // A value that is missing, not a REG_DWORD or not four bytes long reads as 0. A stamp read as 0
  // does not match a present-day date, so such a counter starts afresh.
  if (RegQueryValueExA(counters_key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value),
                       &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof value)
    return 0;
  return value;
}

void stat_view::write_value(const char* format, uint32_t id, DWORD value) {
  if (!counters_key) return;
  char name[48];
  std::snprintf(name, sizeof name, format, static_cast<int>(id));
  RegSetValueExA(counters_key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                 sizeof value);
}

_counter* stat_view::add_counter(unsigned id, const char* caption) {
  auto* counter = new _counter;
  counter->caption = caption;
  counter->id = id;
  counters.add(counter);
  return counter;
}

// Covers the counters that are in the list at this moment, so they have to be added first. The
// session count is left alone, as it has no stored value.
void stat_view::load_counters() {
  open_counters_key();
  const stat_stamps now = stamps_now();
  for (auto* n = counters.first; n; n = n->next) {
    _counter& c = *n->data;
    int stored_week = static_cast<int>(read_value(kStoredWeekValue, c.id));
    int stored_day = static_cast<int>(read_value(kStoredDayValue, c.id));
    if (stored_week == now.this_week) {
      c.week = read_value(kWeekValue, c.id);
    } else {
      c.week = 0;
      // The old count is cleared before the new stamp is stored below. The other way round, a stop
      // in between would leave last week's count under this week's stamp.
      write_value(kWeekValue, c.id, 0);
    }
    if (stored_day == now.today) {
      c.day = read_value(kDayValue, c.id);
    } else {
      c.day = 0;
      write_value(kDayValue, c.id, 0);
    }
    c.week_stamp = now.this_week;
    c.day_stamp = now.today;
    write_value(kStoredWeekValue, c.id, static_cast<DWORD>(now.this_week));
    write_value(kStoredDayValue, c.id, static_cast<DWORD>(now.today));
  }
}

// Zeroes the counts whose period is over: from Saturday to Sunday both go, from Monday to Tuesday
// only the day's. Only the stamps are stored here; both callers write the counts themselves right
// after.
void stat_view::bring_to_date(_counter& c, const stat_stamps& now) {
  if (c.day_stamp != now.today) {
    c.day_stamp = now.today;
    c.day = 0;
    write_value(kStoredDayValue, c.id, static_cast<DWORD>(now.today));
  }
  if (c.week_stamp != now.this_week) {
    c.week_stamp = now.this_week;
    c.week = 0;
    write_value(kStoredWeekValue, c.id, static_cast<DWORD>(now.this_week));
  }
}

void stat_view::increment_counter(unsigned id, int amount) {
  const stat_stamps now = stamps_now();
  for (auto* n = counters.first; n; n = n->next) {
    _counter& c = *n->data;
    // The loop does not stop at a match, so counters that share an id all get the amount.
    if (c.id != id) continue;
    bring_to_date(c, now);
    // A negative amount subtracts, because the unsigned sum wraps modulo 2^32: 5 with an amount of
    // -1 becomes 4.
    c.day += static_cast<uint32_t>(amount);
    c.session += static_cast<uint32_t>(amount);
    c.week += static_cast<uint32_t>(amount);
    write_value(kDayValue, c.id, c.day);
    write_value(kWeekValue, c.id, c.week);
    repaint_count(&c);
  }
}

void stat_view::reset_counters() {
  open_counters_key();
  const stat_stamps now = stamps_now();
  for (auto* n = counters.first; n; n = n->next) {
    _counter& c = *n->data;
    bring_to_date(c, now);
    c.session = c.day = c.week = 0;
    write_value(kDayValue, c.id, 0);
    write_value(kWeekValue, c.id, 0);
  }
  if (list_window) InvalidateRect(list_window, nullptr, FALSE);
}

void stat_view::repaint_count(const _counter* counter) {
  if (!list_window) return;
  LVFINDINFOA find{};
  find.flags = LVFI_PARAM;
  find.lParam = reinterpret_cast<LPARAM>(counter);
  // Finds the row by the counter's address, which fill_list stored as the item's lParam; -1 means
  // that the counter has no row.
  int row = static_cast<int>(SendMessageA(list_window, LVM_FINDITEMA, static_cast<WPARAM>(-1),
                                          reinterpret_cast<LPARAM>(&find)));
  if (row >= 0) report_list.invalidate_cell(row, 1);
}

uint32_t stat_view::shown_count(const _counter& c) {
  if (time_span != 1 && time_span != 2) return c.session;
  const stat_stamps now = stamps_now();
  // Leaves an outdated counter as it is and merely shows 0; its fields are reset by the next
  // bring_to_date.
  if (time_span == 1) return c.day_stamp == now.today ? c.day : 0;
  return c.week_stamp == now.this_week ? c.week : 0;
}

void* stat_view::get_first_counter() {
  return counters.first;
}

void* stat_view::get_next_counter(void* position) {
  return position ? static_cast<decltype(counters)::node*>(position)->next : nullptr;
}

void stat_view::get_counter_info(void* position, counter_info* info) {
  if (!position || !info) return;
  const _counter& c = *static_cast<decltype(counters)::node*>(position)->data;
  if ((info->mask & counter_info_mask::caption) && info->caption && info->caption_size > 0) {
    std::snprintf(info->caption, info->caption_size, "%s", c.caption.c_str());
  }
  if (info->mask & counter_info_mask::id) info->id = c.id;
}

void stat_view::set_time_span(int span) {
  time_span = span;
  if (list_window) InvalidateRect(list_window, nullptr, FALSE);
  if (window) InvalidateRect(window, &header_rect, FALSE);
}
