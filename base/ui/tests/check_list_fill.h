// The check list the tests fill: columns "Show" and "Filter" (check columns)
// and "Column", five rows whose item data is 100 + row.
#pragma once

#include <windows.h>

void fill_check_list(HWND list);
