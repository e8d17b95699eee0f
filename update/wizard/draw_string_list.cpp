// draw_string_list: cutting a marked text into runs, laying them out,
// drawing them and finding links under a point.
#include "draw_string_list.h"

#include <strings.h>

#include <algorithm>
#include <utility>

#include "base/module.h"

namespace {

// Turns marked text into a list of runs, places them in lines, paints them and finds the link
// under a point. parse cuts the text and invalidates the layout, layout gives each run a rectangle
// relative to the text's origin, and draw lays out when needed and remembers the origin for
// link_at. Widths are measured on what shown_text returns, so a new width, link table or display
// text needs a new layout. draw makes one by itself only after a parse or with always_relayout
// set.
constexpr int kLinkCursorId = 1010;

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

// Static and writable, so a display text filled in by fill_link_displays stays for later callers;
// the entry with the empty key ends the table.
link_entry* wizard_links() {
  static link_entry table[] = {{1002, "online form", ""}, {0, "", ""}};
  return table;
}

void fill_link_displays(link_entry* table) {
  for (link_entry* e = table; e && !e->key.empty(); ++e)
    if (e->display.empty()) e->display = e->key;
}

const link_entry* find_link(const link_entry* table, const std::string& text) {
  for (const link_entry* e = table; e && !e->key.empty(); ++e)
    if (::strcasecmp(e->key.c_str(), text.c_str()) == 0) return e;
  return nullptr;
}

// A module without the cursor gets the system's hand; the choice is made at the first call and
// kept.
HCURSOR link_cursor() {
  static HCURSOR cursor = [] {
    ::module* owner = get_module();
    HINSTANCE instance = owner ? owner->resource_instance : nullptr;
    HCURSOR c = LoadCursorA(instance, MAKEINTRESOURCEA(kLinkCursorId));
    return c ? c : LoadCursorA(nullptr, IDC_HAND);
  }();
  return cursor;
}

void free_string_run(string_run* run) {
  delete run;
}

draw_string_list::draw_string_list(HFONT base_font) {
  LOGFONTA lf{};
  HGDIOBJ base = base_font ? static_cast<HGDIOBJ>(base_font) : GetStockObject(DEFAULT_GUI_FONT);
  GetObjectA(base, sizeof lf, &lf);
  for (int i = 0; i < 4; ++i) {
    // Bit 1 of the index is bold and bit 0 underline, so 3 is bold underlined; font_of must build
    // the same index.
    lf.lfWeight = (i & 2) ? FW_BOLD : FW_NORMAL;
    lf.lfUnderline = (i & 1) ? TRUE : FALSE;
    fonts[i] = CreateFontIndirectA(&lf);
  }
  text_color = GetSysColor(COLOR_WINDOWTEXT);
  link_color = GetSysColor(COLOR_HOTLIGHT);
  disabled_color = GetSysColor(COLOR_GRAYTEXT);
}

draw_string_list::~draw_string_list() {
  for (HFONT& f : fonts) {
    if (f) DeleteObject(f);
    f = nullptr;
  }
}

void draw_string_list::add_run(std::string text, unsigned flags) {
  add(new string_run{std::move(text), flags, {}});
}

// A run is a word with the blanks after it, a "#...#" link, or what a bold
// switch, a line end or a bracket cuts off.
void draw_string_list::parse(const char* text) {
  clear();
  laid_out = false;
  if (!text) return;
  const std::string s(text);
  const size_t n = s.size();
  size_t pos = 0;
  bool bold = false;
  bool new_line = false;
  while (pos < n) {
    const size_t start = pos;
    const bool link = s[pos] == '#';
    const bool leading_switch = s[pos] == '^';
    if (leading_switch) bold = !bold;
    bool blank_passed = false;
    size_t i = pos;
    // A line end stands here only at the start of the text or right after a link; it gives an
    // empty run and marks the next one.
    if (s[i] != '\n') {
      blank_passed = !link && is_blank(s[i]);
      // Cuts "a ^b c^ d" into "a ", bold "b ", bold "c", " " and "d". While bold is off, a '^'
      // inside a word stays in its text.
      for (++i; i < n; ++i) {
        const char c = s[i];
        if (!link && !is_blank(c) && blank_passed) break;
        if (link && c == '#') break;
        if (c == '^' && bold) break;
        if (c == '\n') break;
        if (s[i - 1] == '(' || s[i - 1] == ')') break;
        if (!link && is_blank(c)) blank_passed = true;
      }
    }
    std::string run_text;
    if (link || leading_switch)
      run_text = s.substr(start + 1, i - start - 1);
    else
      run_text = s.substr(start, i - start);
    unsigned flags = (link ? kRunLink : 0) | (bold ? kRunBold : 0) | (new_line ? kRunNewLine : 0);
    add_run(std::move(run_text), flags);
    new_line = false;
    if (i < n && (s[i] == '\n' || (link && s[i] == '#'))) {
      new_line = s[i] == '\n';
      ++i;
      // Each further line end adds an empty line: in "a\n\nb" the b stands two lines below the a.
      while (new_line && i < n && s[i] == '\n') {
        add_run({}, kRunNewLine);
        ++i;
      }
    }
    pos = i;
  }
}

HFONT draw_string_list::font_of(unsigned flags) const {
  int index = ((flags & kRunBold) ? 2 : 0) | ((flags & kRunLink) ? 1 : 0);
  return fonts[index];
}

const std::string& draw_string_list::shown_text(const string_run& run) const {
  if (run.flags & kRunLink)
    if (const link_entry* e = find_link(links, run.text))
      return e->display.empty() ? e->key : e->display;
  return run.text;
}

void draw_string_list::layout(int width) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, fonts[0]);
  // The height of the normal font is the step between lines and the height of an empty run, so
  // blank lines keep their space.
  SIZE s_size{};
  GetTextExtentPoint32A(dc, "S", 1, &s_size);
  const int line_height = s_size.cy;
  int left = 0, top = 0, widest = 0, lowest = 0;
  for (node* nd = first; nd; nd = nd->next) {
    string_run& run = *nd->data;
    SelectObject(dc, font_of(run.flags));
    const std::string& shown = shown_text(run);
    SIZE size{0, line_height};
    if (!shown.empty())
      GetTextExtentPoint32A(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
    // Line marks always break; a run at the start of a line stays there
    // even when it is wider than the line.
    const bool overflows = !no_wrapping && width > 0 && left > 0 && left + size.cx > width;
    // At width 100 a run of 60 followed by one of 50 would reach 110, so the second starts the
    // next line.
    if ((run.flags & kRunNewLine) || overflows) {
      left = 0;
      top += line_height;
    }
    run.rect = RECT{left, top, left + size.cx, top + size.cy};
    left = run.rect.right;
    widest = std::max(widest, static_cast<int>(run.rect.right));
    lowest = std::max(lowest, static_cast<int>(run.rect.bottom));
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  layout_size = SIZE{width > 0 ? width : widest, lowest};
  laid_out = true;
}

void draw_string_list::draw(HDC dc, const RECT& rect, bool focus) {
  if (!laid_out || always_relayout) layout(rect.right - rect.left);
  origin = POINT{rect.left, rect.top};
  const int old_mode = SetBkMode(dc, TRANSPARENT);
  const COLORREF old_color = GetTextColor(dc);
  HGDIOBJ old_font = SelectObject(dc, fonts[0]);
  for (node* nd = first; nd; nd = nd->next) {
    const string_run& run = *nd->data;
    RECT r = run.rect;
    OffsetRect(&r, origin.x, origin.y);
    if (r.left >= rect.right) continue;
    UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_TOP;
    // A run that crosses the right edge, as no_wrapping allows, is cut there and ends in an
    // ellipsis.
    if (r.right > rect.right) {
      r.right = rect.right;
      format |= DT_END_ELLIPSIS;
    }
    const bool link = (run.flags & kRunLink) != 0;
    // False from the hook leaves out the whole run, its focus rectangle too.
    if (link && !on_draw_link(dc, r)) continue;
    SetTextColor(dc, !enabled ? disabled_color : link ? link_color : text_color);
    SelectObject(dc, font_of(run.flags));
    const std::string& shown = shown_text(run);
    if (!shown.empty()) DrawTextA(dc, shown.c_str(), static_cast<int>(shown.size()), &r, format);
    if (link && focus) DrawFocusRect(dc, &r);
  }
  SelectObject(dc, old_font);
  SetTextColor(dc, old_color);
  SetBkMode(dc, old_mode);
}

const string_run* draw_string_list::link_at(POINT pt) const {
  // Run rectangles do not include the origin, so the point is moved back by the one the last draw
  // used; before any draw it is 0,0.
  POINT p{pt.x - origin.x, pt.y - origin.y};
  for (node* nd = first; nd; nd = nd->next)
    if ((nd->data->flags & kRunLink) && PtInRect(&nd->data->rect, p)) return nd->data;
  return nullptr;
}

const string_run* draw_string_list::first_link() const {
  for (node* nd = first; nd; nd = nd->next)
    if (nd->data->flags & kRunLink) return nd->data;
  return nullptr;
}

bool draw_string_list::hit_test(POINT pt) {
  if (!link_at(pt)) return false;
  SetCursor(link_cursor());
  return true;
}

// Changes only the colour of the next draw; links are still found under the point.
void draw_string_list::set_enabled(bool on) {
  enabled = on;
}

bool draw_string_list::on_draw_link(HDC, const RECT&) {
  return true;
}
