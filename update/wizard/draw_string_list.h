// Texts with marked words: "#key#" is a link, "^" switches bold. The error
// page's list (hlink_list) holds one draw_string_list per item; the wizard
// gives both the link table of its commands.
#pragma once

#include <cstdint>
#include <string>

#include <windows.h>

#include "base/list.h"

// One entry of a link table; a table ends with an entry whose key is empty.
// An entry with an empty display text shows its key.
struct link_entry {
  uint32_t id = 0;
  std::string key;
  std::string display;
};

// The update wizard's table: the support form's command.
link_entry* wizard_links();
// Gives every entry without a display text its key.
void fill_link_displays(link_entry* table);
// The entry whose key equals text, ignoring case; null when none.
const link_entry* find_link(const link_entry* table, const std::string& text);

// The link cursor (cursor 1010 of the module's resources), loaded once.
HCURSOR link_cursor();

// Run flags.
constexpr unsigned kRunNewLine = 1;
constexpr unsigned kRunLink = 2;
constexpr unsigned kRunBold = 4;

struct string_run {
  std::string text;
  unsigned flags = 0;
  RECT rect = {};  // relative to the origin of the drawing
};

void free_string_run(string_run* run);

class draw_string_list : public _list_t<string_run*, &free_string_run> {
 public:
  // The four fonts are made from base (the default GUI font when null).
  explicit draw_string_list(HFONT base_font = nullptr);
  ~draw_string_list() override;

  virtual void parse(const char* text);
  virtual void draw(HDC dc, const RECT& rect, bool focus);
  virtual void layout(int width);
  virtual bool hit_test(POINT pt);
  virtual void set_enabled(bool on);
  // Called before each link run is drawn; true lets it be drawn as usual.
  virtual bool on_draw_link(HDC dc, const RECT& rect);

  // The link run whose rectangle holds pt (relative to the last origin).
  const string_run* link_at(POINT pt) const;
  const string_run* first_link() const;
  // What a run shows: a link's table display text, else its own text.
  const std::string& shown_text(const string_run& run) const;

  HFONT fonts[4] = {};  // normal, underlined, bold, bold underlined
  SIZE layout_size = {};
  POINT origin = {};
  link_entry* links = nullptr;
  bool laid_out = false;
  bool always_relayout = false;
  bool no_wrapping = false;
  bool enabled = true;
  COLORREF text_color = 0;
  COLORREF link_color = 0;
  COLORREF disabled_color = 0;

 private:
  HFONT font_of(unsigned flags) const;
  void add_run(std::string text, unsigned flags);
};
