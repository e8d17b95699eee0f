// OLE dates (days since 30 December 1899) as the engine writes them.
#pragma once

#include "base/string.h"

// "%d/%d/%d %d:%d:%d": day, month, year, hour, minute, second.
_string ole_date_text(double date);
double ole_date_now();
// The local time formatted "%d-%m-%y %H:%M:%S".
_string local_time_text();
