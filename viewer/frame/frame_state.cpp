// Reading and writing the frame's [State] record, and the settings' booleans.
#include "frame/frame_state.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/viewer_paths.h"

namespace {

constexpr char kState[] = "State";

// The buffer has one byte more than the call is told of, so it stays terminated. At most size - 1
// characters are returned, and a missing key reads as an empty text.
std::string read_text(const char* section, const char* key, const std::string& file, DWORD size) {
  std::vector<char> buffer(size + 1, '\0');
  GetPrivateProfileStringA(section, key, "", buffer.data(), size, file.c_str());
  return buffer.data();
}

bool equal_nocase(const std::string& a, const char* b) {
  return _stricmp(a.c_str(), b) == 0;
}

}  // namespace

// Whatever is not a known "no" counts as true, so a missing key turns a setting on. Only the words
// ignore case.
bool setting_text_is_true(const std::string& text) {
  if (text == "0") return false;
  return !(equal_nocase(text, "no") || equal_nocase(text, "false") || equal_nocase(text, "n"));
}

// The family is kept but not the letter case: false over a found "TRUE" is spelled "false".
const char* spell_setting_bool(bool value, const std::string& found) {
  if (found == "1" || found == "0") return value ? "1" : "0";
  if (equal_nocase(found, "true") || equal_nocase(found, "false")) return value ? "true" : "false";
  if (equal_nocase(found, "y") || equal_nocase(found, "n")) return value ? "y" : "n";
  return value ? "yes" : "no";
}

// The raw text goes out through found so that a later write can keep its spelling.
bool settings_read_bool(const char* section, const char* key, const std::string& file,
                        std::string* found) {
  std::string text = read_text(section, key, file, 20);
  if (found) *found = text;
  return setting_text_is_true(text);
}

void settings_write_bool(const char* section, const char* key, bool value, const std::string& found,
                         const std::string& file) {
  WritePrivateProfileStringA(section, key, spell_setting_bool(value, found), file.c_str());
}

void frame_state::parse_position(const std::string& text, int desktop_width, int desktop_height) {
  // The defaults come first, so fields missing from the text keep them. An empty text on a 1920 x
  // 1080 desktop gives 640 x 480 at left 640, top 300.
  width = default_width;
  height = default_height;
  top = (desktop_height - default_height) / 2;
  left = (desktop_width - default_width) / 2;
  maximized = false;
  // strtok_r writes into the text it splits, so it works on a copy.
  std::vector<char> copy(text.begin(), text.end());
  copy.push_back('\0');
  int* fields[] = {&left, &top, &width, &height};
  int index = 0;
  char* saveptr = nullptr;
  // Order is left, top, width, height, maximized. Empty fields between commas are skipped rather
  // than counted, and atoi ignores the space that write() puts after each comma.
  for (char* token = strtok_r(copy.data(), ",", &saveptr); token && index < 5;
       token = strtok_r(nullptr, ",", &saveptr), ++index) {
    if (index < 4)
      *fields[index] = std::atoi(token);
    else
      maximized = std::atoi(token) == 1;
  }
  // The corner is moved onto the desktop before the size is cut to what remains. "100, 50, 2000,
  // 900, 1" on 1920 x 1080 keeps the height but cuts the width to 1820.
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  if (left + width > desktop_width) width = desktop_width - left;
  if (top + height > desktop_height) height = desktop_height - top;
  // A window left without a size after the clamps would be invisible.
  if (width <= 0 || height <= 0) {
    width = default_width;
    height = default_height;
  }
}

// Without a settings path the record keeps the values it had.
bool frame_state::read() {
  const std::string& file = get_settings_ini_path();
  if (file.empty()) return false;
  std::string position = read_text(kState, "Position", file, 1024);
  RECT desktop{};
  GetClientRect(GetDesktopWindow(), &desktop);
  parse_position(position, desktop.right - desktop.left, desktop.bottom - desktop.top);
  tree_shown = settings_read_bool(kState, "ShowTree", file);
  toolbar_shown = settings_read_bool(kState, "ShowToolbar", file);
  description_shown = settings_read_bool(kState, "DescriptionBar", file);
  status_shown = settings_read_bool(kState, "StatusBar", file);
  return true;
}

// The normal position is the restored rectangle even while the window is maximized, so leaving
// that state later brings back the old size. If the call fails the record is unchanged.
void frame_state::take_from_window(HWND window) {
  WINDOWPLACEMENT placement{};
  // GetWindowPlacement requires the length to be set beforehand.
  placement.length = sizeof placement;
  if (!GetWindowPlacement(window, &placement)) return;
  left = placement.rcNormalPosition.left;
  top = placement.rcNormalPosition.top;
  width = placement.rcNormalPosition.right - placement.rcNormalPosition.left;
  height = placement.rcNormalPosition.bottom - placement.rcNormalPosition.top;
  maximized = placement.showCmd == SW_SHOWMAXIMIZED;
}

bool frame_state::write() const {
  const std::string& file = get_settings_ini_path();
  if (file.empty()) return false;
  // Four numbers of at most 11 characters, four separators of two and the flag make 53 at most, so
  // the text fits.
  char position[100];
  snprintf(position, sizeof position, "%d, %d, %d, %d, %d", left, top, width, height,
           maximized ? 1 : 0);
  WritePrivateProfileStringA(kState, "Position", position, file.c_str());
  const std::pair<const char*, bool> flags[] = {{"ShowTree", tree_shown},
                                                {"ShowToolbar", toolbar_shown},
                                                {"DescriptionBar", description_shown},
                                                {"StatusBar", status_shown}};
  for (const auto& [key, value] : flags) {
    std::string found;
    // Read again just before writing, only for the spelling: a file that says "1" gets "0" or "1"
    // back, not "yes" or "no".
    settings_read_bool(kState, key, file, &found);
    settings_write_bool(kState, key, value, found, file);
  }
  return true;
}
