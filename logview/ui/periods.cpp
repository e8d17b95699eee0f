// Parsing and normalising periods of the time filter, and its presets.
#include "ui/periods.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "module/log_module.h"
#include "module/resource_ids.h"

namespace {

// A longer text is not read at all: parse_period then keeps 1 minute and still returns true.
constexpr size_t kMaxPeriodText = 255;

// The cast keeps bytes above 127 from reaching tolower as negative values, for which its behaviour
// is undefined.
std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool whole(double v) { return v == std::floor(v); }

}  // namespace

bool parse_period(const char* text, time_period* period) {
  if (!text || !period) return false;
  period->value = 1.0;
  period->unit = time_unit::minutes;
  if (std::strlen(text) > kMaxPeriodText) return true;
  const std::string typed = lower(text);
  const std::string today = lower(load_string_resource(IDS_TODAY).c_str());
  // An empty resource would be found in every text, hence the first test. The steps below still
  // run: a lone "today" reads as 0, which becomes 1.
  if (!today.empty() && typed.find(today) != std::string::npos) {
    period->value = 1.0;
    period->unit = time_unit::today;
  }
  std::vector<std::string> pieces;
  std::istringstream words(typed);
  for (std::string w; std::getline(words, w, ' ');)
    if (!w.empty()) pieces.push_back(w);
  if (!pieces.empty()) {
    // atof takes just the leading number, so "5minutes" gives 5 and, having no second word, keeps
    // minutes.
    period->value = std::atof(pieces[0].c_str());
    // A value that is no finite number would reach the condition as such.
    if (!std::isfinite(period->value) || !(period->value > 0)) period->value = 1.0;
  }
  if (pieces.size() > 1) {
    // Only the second word is tried as a unit; without a match the unit set above stays.
    for (const time_unit_row* row = time_unit_table(); row->code != -1 && row->code <= time_unit::weeks; ++row) {
      if (pieces[1] == lower(load_string_resource(row->singular).c_str()) ||
          pieces[1] == lower(load_string_resource(row->plural).c_str())) {
        period->unit = row->code;
        break;
      }
    }
  }
  normalize_period(period);
  return true;
}

// Each pass moves one unit up. With a factor of 60, 90 minutes become 1.5 hours, while 100 minutes
// (1.666...) stay as they are and give false. The period changes only after every check has
// passed, so a false return leaves the last form reached.
bool normalize_period(time_period* period) {
  while (period && period->value > 0) {
    if (period->unit < time_unit::seconds || period->unit > time_unit::weeks) return false;
    const time_unit_row* row = find_time_unit(period->unit);
    if (!row || row[1].code == -1 || row->factor < 1) return false;
    if (row->factor > period->value) return true;
    const double q = period->value / row->factor;
    // Half a tenth passes as well: q = 1.25 compares 12 with 12.5.
    if (!(whole(q) || whole(q * 10) || std::fabs(std::floor(q * 10) - q * 10) == 0.5)) return false;
    period->value = q;
    period->unit += 1;
  }
  return false;
}

// The array is static, so the pointer stays valid and is not the caller's to free.
const time_period* preset_periods(size_t* count) {
  static const time_period presets[] = {
      {5, time_unit::minutes}, {10, time_unit::minutes}, {15, time_unit::minutes}, {30, time_unit::minutes},
      {1, time_unit::hours},   {2, time_unit::hours},    {3, time_unit::hours},    {4, time_unit::hours},
      {5, time_unit::hours},   {6, time_unit::hours},    {7, time_unit::hours},    {8, time_unit::hours},
      {9, time_unit::hours},   {10, time_unit::hours},   {11, time_unit::hours},   {0.5, time_unit::days},
      {18, time_unit::hours},  {1, time_unit::days},     {2, time_unit::days},     {3, time_unit::days},
      {4, time_unit::days},    {1, time_unit::weeks},    {2, time_unit::weeks},    {1, time_unit::today},
  };
  if (count) *count = sizeof presets / sizeof presets[0];
  return presets;
}
