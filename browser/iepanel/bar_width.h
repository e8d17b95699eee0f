// The bar's default width in the browser's Explorer-bar settings. Used by
// the registration.
#pragma once

#include <windows.h>

class log_context;

// Under HKCU "Software\Microsoft\Internet Explorer\Explorer Bars" (never
// created here): the bar's subkey with the band name and "BarSize" (the width
// and a zero, two u32). False with the failing step traced as the reason.
bool SetDefaultBarWidth(DWORD width, const char* band_name, log_context& trace);
