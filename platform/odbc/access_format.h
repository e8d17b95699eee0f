// The dialect's Format(value, format): the patterns of numbers ("0.00",
// "#,##0.00", "0%", with sections for negative and zero values) and of
// dates ("yyyy-mm-dd hh:nn:ss", month and day names in English, AM/PM), and
// the named formats that do not depend on regional settings ("General
// Number", "Fixed", "Standard", "Percent", "Yes/No", "True/False", "On/Off").
#pragma once

#include <optional>
#include <string>

#include "values.h"

namespace hb::odbc {

// The value (not NULL) formatted; nullopt with the reason in error when the
// format holds something this driver does not know, which is refused rather
// than ignored. A text that is no number (or no date, for a date pattern)
// comes back as it is.
std::optional<std::string> access_format(const cell_value& value, const std::string& format, std::string& error);

// What a NULL shows in the format: the literal text of a fourth section
// ('0;(0);"zero";"none"' gives "none"); nullopt (NULL) without one.
std::optional<std::string> null_format(const std::string& format);

}  // namespace hb::odbc
