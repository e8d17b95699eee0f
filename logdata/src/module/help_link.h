// Help addresses from "hb_links.ini", opened through the host when the
// engine has one, else by the desktop's opener.
#pragma once

// Opens the address found for key (per language when one is set); only
// http and https addresses are opened. False when nothing was opened.
bool open_help_link(const char* key, const char* default_address);

// Whether text is an address the engine may hand to an opener.
bool is_web_address(const char* text);

// Without a host the desktop's opener starts with the address as its only
// argument; tests put a recorder in its place (engine_testing.h).
