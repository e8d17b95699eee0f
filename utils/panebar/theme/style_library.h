// The active visual style's style library ("shellstyle.dll"): located for
// the theme and colour scheme, loaded as a data file for one style load,
// and the resources the style-sheet reader takes from it. Used by the
// library's style loading and the style-sheet reader.
#pragma once

#include <string>

#include <windows.h>

// Step codes of a failed load, traced to "panebar.log".
constexpr int STYLE_STEP_NOT_POSSIBLE = 1;
constexpr int STYLE_STEP_NO_THEME = 2;
constexpr int STYLE_STEP_NO_FOLDER = 3;

// True when the theme's paths were found; the handle may still be null when
// the library did not load.
bool load_style_library();
void unload_style_library();
// The loaded library, or null.
HMODULE style_library();
// Tests read a module of their own as the style library.
void set_style_library(HMODULE library);

// Resource "#1" of type "UIFILE" as text; empty when absent.
std::string read_style_sheet();
// The library's bitmap of the decimal number in text.
HBITMAP load_style_bitmap(const std::string& number);
// An icon from the library's 32-bit bitmap resource of that number, or null.
HICON load_style_icon(const std::string& number);
// The library's string of that number (at most 1023 characters); empty
// without a library or such a string.
std::string load_style_string(int number);

// The decimal number at the start of text (after blanks and a sign); 0 when
// there is none, saturated to 32 bits.
int32_t style_number(const std::string& text);
