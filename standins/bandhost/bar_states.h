// The bar's side bar items as a test in another process sees them: a line
// on standard output now and each time an item changes, and a click on an
// item as a person gives it.
#pragma once

#include <string>

#include <windows.h>

#include "band_session.h"

namespace hb::host {

// "bar states P0 P1 ...": for each pane of the side bar a digit per item,
// its state bits (1 enabled, 2 checked); "bar states none" without one.
std::string bar_states_line(HWND side_bar);
// What keeps the bar's panes from being filled: the first pane that holds
// items and shows none of them (an item shows while it is enabled), no
// panes, no side bar; empty when every pane that holds items shows one.
std::string empty_pane(HWND side_bar);
// Prints the line now, and again after each change of the session's side
// bar items on this thread (a line only when it differs from the last).
bool start_state_journal(band_session& session);
void stop_state_journal();
// A click on an item of a pane: a check item toggles, then the band hears
// the item's command. False when there is no such item.
bool click_bar_item(band_session& session, int pane, int item);

}  // namespace hb::host
