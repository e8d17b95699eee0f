// Dates as the platform counts them: days since 30 December 1899.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "win/oleauto.h"

namespace hb::com {

// The earliest and latest dates a DATE may hold (1 January 100, 31 December 9999).
constexpr double kMinDate = -657434.0;
constexpr double kMaxDate = 2958466.0;  // exclusive

bool date_to_system_time(double date, SYSTEMTIME& st);
bool system_time_to_date(const SYSTEMTIME& st, double& date);
// "M/D/YYYY h:mm:ss AM", the date or the time alone as VarBstrFromDate gives them.
std::optional<std::string> format_date(double date, ULONG flags);
// Reads "M/D/YYYY", "YYYY-MM-DD", either with a time "h:mm[:ss] [AM|PM]", or a time alone.
std::optional<double> parse_date(std::string_view text);

}  // namespace hb::com
