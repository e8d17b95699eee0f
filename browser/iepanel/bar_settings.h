// What every bar of the process shares besides the band's counters: the
// side bar's metrics (caption font and colours) and the module's .ini file
// with the pane flags kept in it. Used by the pane dialog, the trash can
// and the options.
#pragma once

#include <string>

#include <windows.h>

#include "interfaces/panebar.h"

struct bar_metrics {
  panebar_logfont caption_font{};
  COLORREF text_colour = 0;
  COLORREF disabled_text_colour = 0;
  COLORREF background_colour = 0;
};
// The process's copy; the bar width lives beside the band's counters.
bar_metrics& module_metrics();
// Takes what a PANEBAR_GET_METRICS answer holds, field by its mask bit.
void store_metrics(const panebar_metrics& metrics);

// The module's path with the extension ".ini".
std::string module_ini_path();

// [Panes] "1".."3": a missing, empty or unknown value is true.
bool read_pane_flag(int pane_number, const char* ini);
// Written in the spelling the file already has.
void write_pane_flag(int pane_number, bool expanded, const char* ini);
