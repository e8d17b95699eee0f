// Keys from the display: the fixed table from keysyms to the platform's
// virtual keys, and the text a key types there.
#include <X11/keysym.h>

#include "x11_presenter.h"

namespace hb::present::x11 {
namespace {

// Pairs a keysym with the two codes that key_of_keysym returns for it. They differ only for Shift,
// Control and Alt: XK_Shift_R gives VK_SHIFT as vkey and VK_RSHIFT as state_key.
struct key_entry {
  KeySym sym;
  UINT vkey;
  UINT state_key;  // 0: the key itself
};

// Searched in order after the letter, digit and function key ranges, so those need no entries
// here.
constexpr key_entry kKeys[] = {
    {XK_Left, VK_LEFT, 0},         {XK_Up, VK_UP, 0},
    {XK_Right, VK_RIGHT, 0},       {XK_Down, VK_DOWN, 0},
    {XK_Home, VK_HOME, 0},         {XK_End, VK_END, 0},
    {XK_Prior, VK_PRIOR, 0},       {XK_Next, VK_NEXT, 0},
    {XK_Insert, VK_INSERT, 0},     {XK_Delete, VK_DELETE, 0},
    {XK_Return, VK_RETURN, 0},     {XK_KP_Enter, VK_RETURN, 0},
    {XK_Escape, VK_ESCAPE, 0},     {XK_Tab, VK_TAB, 0},
    {XK_ISO_Left_Tab, VK_TAB, 0},  {XK_BackSpace, VK_BACK, 0},
    {XK_space, VK_SPACE, 0},       {XK_Menu, VK_APPS, 0},
    {XK_KP_Add, VK_ADD, 0},        {XK_KP_Subtract, VK_SUBTRACT, 0},
    {XK_KP_Multiply, VK_MULTIPLY, 0},
    {XK_Shift_L, VK_SHIFT, VK_LSHIFT},       {XK_Shift_R, VK_SHIFT, VK_RSHIFT},
    {XK_Control_L, VK_CONTROL, VK_LCONTROL}, {XK_Control_R, VK_CONTROL, VK_RCONTROL},
    {XK_Alt_L, VK_MENU, VK_LMENU},           {XK_Alt_R, VK_MENU, VK_RMENU},
};

// Latin-1 bytes as UTF-8.
std::string utf8_of_latin1(const char* s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    // Where char is signed, a byte from 0x80 up would be negative without the cast and pass the
    // ASCII test below.
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // Two bytes hold the upper two and lower six bits: 0xE9 becomes 0xC3 0xA9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

key_code key_of_keysym(KeySym sym) {
  // Both letter cases give the capital's code, so XK_c and XK_C both yield 'C'.
  if (sym >= XK_a && sym <= XK_z) return {static_cast<UINT>('A' + (sym - XK_a)), static_cast<UINT>('A' + (sym - XK_a))};
  if (sym >= XK_A && sym <= XK_Z) return {static_cast<UINT>('A' + (sym - XK_A)), static_cast<UINT>('A' + (sym - XK_A))};
  if (sym >= XK_0 && sym <= XK_9) return {static_cast<UINT>('0' + (sym - XK_0)), static_cast<UINT>('0' + (sym - XK_0))};
  if (sym >= XK_F1 && sym <= XK_F24) return {static_cast<UINT>(VK_F1 + (sym - XK_F1)), static_cast<UINT>(VK_F1 + (sym - XK_F1))};
  for (const key_entry& k : kKeys)
    if (k.sym == sym) return {k.vkey, k.state_key ? k.state_key : k.vkey};
  // A keysym outside the ranges and the table, such as punctuation, gives an empty key_code.
  return {};
}

std::string typed_text(XKeyEvent& event, XIC context) {
  char buf[64];
  KeySym sym = 0;
  if (context) {
    Status status = 0;
    int n = Xutf8LookupString(context, &event, buf, sizeof buf, &sym, &status);
    // On XBufferOverflow n is the size needed, beyond buf, so the status is tested before n bytes
    // are read; such text is dropped.
    return (status == XLookupChars || status == XLookupBoth) && n > 0 ? std::string(buf, static_cast<size_t>(n))
                                                                         : std::string();
  }
  // Without a context the lookup yields Latin-1, hence the conversion.
  int n = XLookupString(&event, buf, sizeof buf, &sym, nullptr);
  return n > 0 ? utf8_of_latin1(buf, n) : std::string();
}

}  // namespace hb::present::x11
