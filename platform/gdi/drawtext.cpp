// DrawTextA: prefixes, line breaking, ellipses, alignment and measuring.
#include <cstring>

#include "gdi/raster.h"
#include "gdi/text.h"

using namespace hb::gdi;

namespace {

struct text_line {
  std::u32string text;
  std::vector<size_t> underline;  // indexes of prefixed characters
};

const std::u32string kEllipsis = U"...";

// Removes '&' prefixes: "&&" is a literal '&', "&x" underlines x.
std::u32string strip_prefixes(const std::u32string& in, std::vector<size_t>& marks) {
  std::u32string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == U'&') {
      if (i + 1 < in.size() && in[i + 1] == U'&') {
        out.push_back(U'&');
        ++i;
        continue;
      }
      if (i + 1 < in.size()) marks.push_back(out.size());
      continue;
    }
    out.push_back(in[i]);
  }
  return out;
}

std::u32string expand_tabs(const std::u32string& s, sized_face& f) {
  std::u32string out;
  int tab = 8 * f.ave_width;
  int x = 0;
  for (char32_t c : s) {
    if (c == U'\t') {
      int next = (x / tab + 1) * tab;
      while (x < next) {
        out.push_back(U' ');
        x += f.advance(U' ');
      }
    } else {
      out.push_back(c);
      x += f.advance(c);
    }
  }
  return out;
}

// Breaks one paragraph into lines no wider than max_w, between words; a
// word wider than a line is broken within (edit-control behaviour) or
// left whole.
void wrap(const text_line& para, sized_face& f, int max_w, bool break_words,
          std::vector<text_line>& out) {
  const std::u32string& s = para.text;
  size_t start = 0;
  while (true) {
    if (start >= s.size()) {
      if (start == 0) out.push_back(text_line{});
      break;
    }
    int w = 0;
    size_t i = start, last_space = std::u32string::npos;
    while (i < s.size()) {
      int a = f.advance(s[i]);
      if (s[i] != U' ' && w + a > max_w && i > start) break;
      if (s[i] == U' ') last_space = i;
      w += a;
      ++i;
    }
    size_t end = i, next = i;
    if (i < s.size()) {
      if (last_space != std::u32string::npos && last_space > start) {
        end = last_space;
        next = last_space + 1;
      } else if (!break_words) {
        // Keep the word whole: run to the next space.
        while (end < s.size() && s[end] != U' ') ++end;
        next = end < s.size() ? end + 1 : end;
      }
    }
    // Trailing blanks of a broken line take no room.
    size_t trimmed = end;
    while (trimmed > start && s[trimmed - 1] == U' ' && next < s.size()) --trimmed;
    text_line l;
    l.text = s.substr(start, trimmed - start);
    for (size_t u : para.underline)
      if (u >= start && u < trimmed) l.underline.push_back(u - start);
    out.push_back(std::move(l));
    while (next < s.size() && s[next] == U' ' && next > end) ++next;
    if (next >= s.size()) break;
    start = next;
  }
}

// The longest prefix of s that fits in w with "..." after it.
std::u32string end_ellipsis(const std::u32string& s, sized_face& f, int w) {
  int ew = f.width_of(kEllipsis);
  std::u32string out;
  int used = 0;
  for (char32_t c : s) {
    int a = f.advance(c);
    if (used + a + ew > w) break;
    out.push_back(c);
    used += a;
  }
  return out + kEllipsis;
}

// Keeps the text after the last path separator and as much as fits of the
// part before it, with "..." between.
std::u32string path_ellipsis(const std::u32string& s, sized_face& f, int w) {
  size_t sep = s.find_last_of(U"\\/");
  if (sep == std::u32string::npos) return end_ellipsis(s, f, w);
  std::u32string tail = s.substr(sep);
  std::u32string head = s.substr(0, sep);
  int room = w - f.width_of(kEllipsis) - f.width_of(tail);
  std::u32string kept;
  int used = 0;
  for (char32_t c : head) {
    int a = f.advance(c);
    if (used + a > room) break;
    kept.push_back(c);
    used += a;
  }
  return kept + kEllipsis + tail;
}

// The width of s[from, to).
int width_of_range(sized_face& f, const std::u32string& s, size_t from, size_t to) {
  int w = 0;
  for (size_t i = from; i < to; ++i) w += f.advance(s[i]);
  return w;
}

// The lines wrap() makes of the paragraph s[from, to), counted with the
// widest of them, without making them.
void measure_wrapped(sized_face& f, const std::u32string& text, size_t from, size_t to, int max_w,
                     bool break_words, int& lines, int& widest) {
  const size_t n = to - from;
  auto at = [&](size_t i) { return text[from + i]; };
  size_t start = 0;
  while (true) {
    if (start >= n) {
      if (start == 0) ++lines;
      break;
    }
    int w = 0;
    size_t i = start, last_space = std::u32string::npos;
    while (i < n) {
      int a = f.advance(at(i));
      if (at(i) != U' ' && w + a > max_w && i > start) break;
      if (at(i) == U' ') last_space = i;
      w += a;
      ++i;
    }
    size_t end = i, next = i;
    if (i < n) {
      if (last_space != std::u32string::npos && last_space > start) {
        end = last_space;
        next = last_space + 1;
      } else if (!break_words) {
        while (end < n && at(end) != U' ') ++end;
        next = end < n ? end + 1 : end;
      }
    }
    size_t trimmed = end;
    while (trimmed > start && at(trimmed - 1) == U' ' && next < n) --trimmed;
    ++lines;
    widest = std::max(widest, width_of_range(f, text, from + start, from + trimmed));
    while (next < n && at(next) == U' ' && next > end) ++next;
    if (next >= n) break;
    start = next;
  }
}

// DT_CALCRECT without ellipses or tabs: the lines the drawing below would
// lay out, counted with the widest, over one buffer of the text's
// characters rather than a copy per paragraph and line. Dialogs measure
// every control's text this way when their module loads.
void measure_lines(sized_face& f, const char* str, int cch, UINT fmt, int width, int& lines, int& widest) {
  thread_local std::u32string buffer;
  std::u32string& text = buffer;  // found once, not at every character
  decode_utf8_into(str, cch, text);
  if (!(fmt & DT_NOPREFIX) && text.find(U'&') != std::u32string::npos) {
    // As strip_prefixes: "&&" is one '&', any other '&' goes.
    size_t out = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == U'&') {
        if (i + 1 < text.size() && text[i + 1] == U'&') {
          text[out++] = U'&';
          ++i;
        }
        continue;
      }
      text[out++] = text[i];
    }
    text.resize(out);
  }
  lines = widest = 0;
  if (text.empty()) return;
  const bool single = (fmt & DT_SINGLELINE) != 0;
  const bool wrapping = (fmt & DT_WORDBREAK) && !single;
  if (single) {
    // Line breaks are dropped and take no room.
    int w = 0;
    for (char32_t c : text)
      if (c != U'\n' && c != U'\r') w += f.advance(c);
    lines = 1;
    widest = w;
    return;
  }
  size_t from = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != U'\n' && text[i] != U'\r') continue;
    if (wrapping) {
      measure_wrapped(f, text, from, i, width, (fmt & DT_EDITCONTROL) != 0, lines, widest);
    } else {
      ++lines;
      widest = std::max(widest, width_of_range(f, text, from, i));
    }
    if (i + 1 < text.size() && text[i] == U'\r' && text[i + 1] == U'\n') ++i;
    from = i + 1;
  }
}

}  // namespace

WINBASEAPI int WINAPI DrawTextA(HDC hdc, LPCSTR str, int cch, LPRECT rc, UINT fmt) {
  gdi_guard g(lock());
  dc_obj* d = dc(hdc);
  if (!d || !rc || (!str && cch != 0)) return 0;
  if (cch < 0) cch = static_cast<int>(std::strlen(str));
  sized_face& f = dc_face(d);
  int line_h = f.height + ((fmt & DT_EXTERNALLEADING) ? f.external_leading : 0);
  if ((fmt & DT_CALCRECT) && !(fmt & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS | DT_EXPANDTABS))) {
    int lines = 0, widest = 0;
    measure_lines(f, str, cch, fmt, rc->right - rc->left, lines, widest);
    rc->right = rc->left + widest;
    rc->bottom = rc->top + lines * line_h;
    return lines * line_h;
  }
  std::u32string text = decode_utf8(str, cch);
  std::vector<size_t> marks;
  if (!(fmt & DT_NOPREFIX) && text.find(U'&') != std::u32string::npos) text = strip_prefixes(text, marks);
  if (fmt & DT_HIDEPREFIX) marks.clear();

  // Paragraphs (single line: line breaks are not honoured).
  std::vector<text_line> paras;
  {
    text_line cur;
    cur.text.reserve(text.size());
    size_t next_mark = 0;  // marks ascend with the text
    for (size_t i = 0; i < text.size(); ++i) {
      char32_t c = text[i];
      bool brk = c == U'\n' || c == U'\r';
      if (brk && !(fmt & DT_SINGLELINE)) {
        paras.push_back(std::move(cur));
        cur = text_line{};
        if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
        continue;
      }
      if (brk) continue;
      for (; next_mark < marks.size() && marks[next_mark] <= i; ++next_mark)
        if (marks[next_mark] == i) cur.underline.push_back(cur.text.size());
      cur.text += c;
    }
    if (!cur.text.empty() || paras.empty() || !text.empty()) paras.push_back(std::move(cur));
  }
  if (fmt & DT_EXPANDTABS)
    for (text_line& p : paras) p.text = expand_tabs(p.text, f);

  int width = rc->right - rc->left;
  std::vector<text_line> lines;
  bool wrapping = (fmt & DT_WORDBREAK) && !(fmt & DT_SINGLELINE);
  for (const text_line& p : paras) {
    if (wrapping)
      wrap(p, f, width, (fmt & DT_EDITCONTROL) != 0, lines);
    else
      lines.push_back(p);
  }
  if (text.empty()) lines.clear();

  // Ellipses shorten lines that do not fit.
  bool modified = false;
  if (fmt & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) {
    for (text_line& l : lines) {
      if (f.width_of(l.text) <= width) continue;
      l.text = (fmt & DT_PATH_ELLIPSIS) ? path_ellipsis(l.text, f, width) : end_ellipsis(l.text, f, width);
      l.underline.clear();
      modified = true;
    }
    if (modified && (fmt & DT_MODIFYSTRING) && str && lines.size() == 1) {
      std::string out = encode_utf8(lines[0].text);
      std::memcpy(const_cast<char*>(str), out.c_str(), out.size() + 1);
    }
  }

  int max_w = 0;
  for (text_line& l : lines) max_w = std::max(max_w, f.width_of(l.text));
  int total_h = static_cast<int>(lines.size()) * line_h;

  if (fmt & DT_CALCRECT) {
    rc->right = rc->left + max_w;
    rc->bottom = rc->top + total_h;
    return total_h;
  }

  draw_target t;
  if (!make_target(hdc, t)) return 0;
  int y = rc->top;
  if (fmt & DT_SINGLELINE) {
    if (fmt & DT_VCENTER)
      y = rc->top + (rc->bottom - rc->top - line_h) / 2;
    else if (fmt & DT_BOTTOM)
      y = rc->bottom - line_h;
  }
  RECT clip_s = t.to_surface(*rc);
  bool clip = !(fmt & DT_NOCLIP);
  for (const text_line& l : lines) {
    // An edit control does not show a partly visible last line.
    if ((fmt & DT_EDITCONTROL) && y + line_h > rc->bottom && y != rc->top) break;
    int w = f.width_of(l.text);
    int x = rc->left;
    if (fmt & DT_CENTER)
      x = rc->left + (width - w) / 2;
    else if (fmt & DT_RIGHT)
      x = rc->right - w;
    POINT p = t.to_surface(x, y);
    if (d->st.bk_mode == OPAQUE && !(fmt & DT_PREFIXONLY)) {
      RECT cell{p.x, p.y, p.x + w, p.y + line_h};
      if (clip) cell = intersect(cell, clip_s);
      solid_rect(t, cell, argb_from_colorref(d->st.bk));
    }
    const std::vector<size_t>* ul = (fmt & DT_NOPREFIX) || l.underline.empty() ? nullptr : &l.underline;
    draw_run(t, f, p.x, p.y, l.text, nullptr, ul, clip ? &clip_s : nullptr, !(fmt & DT_PREFIXONLY));
    y += line_h;
  }
  if (fmt & (DT_VCENTER | DT_BOTTOM)) return y - rc->top;
  return total_h;
}
