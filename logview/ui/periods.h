// Reading a period the user typed, and raising it to the largest unit that
// shows it with at most one decimal.
#pragma once

#include "filters/time_units.h"

// Starts from 1 minute; "today" anywhere gives today; a value that is not
// a finite number above 0 counts as 1. False only without text or period.
bool parse_period(const char* text, time_period* period);
// True when it stopped because the value is below the next unit's factor.
bool normalize_period(time_period* period);
// The periods the period box offers, in order.
const time_period* preset_periods(size_t* count);
