// The frame's saved window state ([State] of "hb_viewer.ini") and the
// boolean form of the settings file; read before the frame window exists
// and written when it is destroyed.
#pragma once

#include <windows.h>

#include <string>

// An .ini boolean: empty, "yes", "1", "true", "y" true; "no", "0", "false",
// "n" false; anything else true. Its spelling family is kept for writing.
bool settings_read_bool(const char* section, const char* key, const std::string& file,
                        std::string* found = nullptr);
// Writes value in the family of found ("1"/"0", "true"/"false", "y"/"n",
// else "yes"/"no").
void settings_write_bool(const char* section, const char* key, bool value, const std::string& found,
                         const std::string& file);
// The spelling of value in the family of found.
const char* spell_setting_bool(bool value, const std::string& found);
// Whether a text reads as true.
bool setting_text_is_true(const std::string& text);

struct frame_state {
  static constexpr int default_width = 640;
  static constexpr int default_height = 480;

  int left = 0, top = 0, width = default_width, height = default_height;
  bool maximized = false;
  bool tree_shown = true, toolbar_shown = true, description_shown = true, status_shown = true;

  // Fills the record from [State]; false without a settings file path.
  bool read();
  // The same over a "Position" text and a desktop of width x height.
  void parse_position(const std::string& text, int desktop_width, int desktop_height);
  void take_from_window(HWND window);
  bool write() const;
  RECT rect() const { return RECT{left, top, left + width, top + height}; }
};
