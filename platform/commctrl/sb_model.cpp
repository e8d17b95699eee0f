// The status bar's model: its parts with their right edges, texts, drawing
// types and icons.
#include <algorithm>
#include <cstring>

#include "commctrl/statusbar.h"

namespace hb::cc::sb {
namespace {

constexpr UINT kSimpleId = 0xFF;     // the one text of the simple mode
constexpr UINT kOwnerDraw = 0x1000;  // SBT_OWNERDRAW: the "text" is the owner's data

bool valid(const statusbar& sb, int index) {
  return index >= 0 && index < static_cast<int>(sb.parts.size());
}

void invalidate_part(const statusbar& sb, int index) {
  RECT r = part_rect(sb, index);
  InvalidateRect(sb.hwnd, &r, TRUE);
}

}  // namespace

BOOL set_parts(statusbar& sb, int count, const int* rights) {
  if (count <= 0 || count > kMaxParts || !rights) return FALSE;
  sb.parts.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) sb.parts[static_cast<size_t>(i)].right = rights[i];
  InvalidateRect(sb.hwnd, nullptr, TRUE);
  return TRUE;
}

int get_parts(const statusbar& sb, int count, int* rights) {
  if (rights)
    for (int i = 0; i < std::min(count, static_cast<int>(sb.parts.size())); ++i)
      rights[i] = sb.parts[static_cast<size_t>(i)].right;
  return static_cast<int>(sb.parts.size());
}

BOOL set_text(statusbar& sb, WPARAM which, LPCSTR text) {
  int index = static_cast<int>(which & 0xFF);
  UINT type = static_cast<UINT>(which & 0xFF00);
  // Neither the simple mode nor owner-drawn parts are served here: refuse
  // them rather than read the owner's data as a text.
  if (static_cast<UINT>(index) == kSimpleId || (type & kOwnerDraw) || !valid(sb, index))
    return FALSE;
  part& p = sb.parts[static_cast<size_t>(index)];
  p.text = text ? text : "";
  p.type = type;
  invalidate_part(sb, index);
  return TRUE;
}

LRESULT get_text(const statusbar& sb, int index, LPSTR out) {
  if (!valid(sb, index)) return 0;
  const part& p = sb.parts[static_cast<size_t>(index)];
  // The caller's buffer holds the whole text: SB_GETTEXTLENGTH tells its size.
  if (out) std::memcpy(out, p.text.c_str(), p.text.size() + 1);
  return MAKELRESULT(static_cast<WORD>(p.text.size()), static_cast<WORD>(p.type));
}

LRESULT text_length(const statusbar& sb, int index) {
  if (!valid(sb, index)) return 0;
  const part& p = sb.parts[static_cast<size_t>(index)];
  return MAKELRESULT(static_cast<WORD>(p.text.size()), static_cast<WORD>(p.type));
}

BOOL set_icon(statusbar& sb, int index, HICON icon) {
  if (!valid(sb, index)) return FALSE;
  // The icon stays its owner's: the bar only shows it.
  sb.parts[static_cast<size_t>(index)].icon = icon;
  invalidate_part(sb, index);
  return TRUE;
}

}  // namespace hb::cc::sb
