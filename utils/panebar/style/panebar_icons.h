// Resource ids of the side bar's own icons, shared by its resource script
// and the code that loads them.
#pragma once

// Check marks (unchecked, checked) and radio marks, 16 x 16.
#define IDI_PANEBAR_CHECK_OFF 116
#define IDI_PANEBAR_CHECK_ON 117
#define IDI_PANEBAR_RADIO_OFF 118
#define IDI_PANEBAR_RADIO_ON 119

// Caption arrows, 21 x 23: collapsed, collapsed hot, expanded, expanded hot;
// the other panes' first, then the main pane's.
#define IDI_PANEBAR_ARROW_COLLAPSED 121
#define IDI_PANEBAR_ARROW_COLLAPSED_HOT 122
#define IDI_PANEBAR_ARROW_EXPANDED 123
#define IDI_PANEBAR_ARROW_EXPANDED_HOT 124
#define IDI_PANEBAR_MAIN_ARROW_COLLAPSED 125
#define IDI_PANEBAR_MAIN_ARROW_COLLAPSED_HOT 126
#define IDI_PANEBAR_MAIN_ARROW_EXPANDED 127
#define IDI_PANEBAR_MAIN_ARROW_EXPANDED_HOT 128
