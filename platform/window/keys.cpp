// The US keyboard layout: the character of a key and the key of a character.
#include "window/keys.h"

#include <cstring>

namespace hb::win {
namespace {

// One key outside the letters and digits, with what it types without and with Shift; both
// directions of the mapping read the same table.
struct oem_key {
  UINT vkey;
  char plain, shifted;
};
constexpr oem_key kOem[] = {
    {VK_OEM_1, ';', ':'},      {VK_OEM_PLUS, '=', '+'}, {VK_OEM_COMMA, ',', '<'}, {VK_OEM_MINUS, '-', '_'},
    {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},    {VK_OEM_3, '`', '~'},     {0xDB, '[', '{'},
    {0xDC, '\\', '|'},         {0xDD, ']', '}'},        {0xDE, '\'', '"'},
};
// Indexed by the digit, so the string starts with Shift+0: index 0 is ')', index 1 is '!'.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

}  // namespace

int key_to_char(UINT vkey, bool shift, bool ctrl, bool caps) {
  if (vkey >= 'A' && vkey <= 'Z') {
    // Ctrl wins over Shift and Caps Lock: 'C' gives 67 - 65 + 1 = 3.
    if (ctrl) return static_cast<int>(vkey - 'A' + 1);
    // Shift and Caps Lock together cancel out and give lower case.
    bool upper = shift != caps;
    return upper ? static_cast<int>(vkey) : static_cast<int>(vkey - 'A' + 'a');
  }
  // Must come before the digits and the table, so that Ctrl with those keys types nothing.
  if (ctrl) {
    if (vkey == VK_RETURN) return '\n';
    if (vkey == VK_BACK) return 0x7F;
    if (vkey == VK_ESCAPE) return 27;
    return 0;
  }
  if (vkey >= '0' && vkey <= '9') return shift ? kShiftedDigits[vkey - '0'] : static_cast<int>(vkey);
  if (vkey >= VK_NUMPAD0 && vkey <= VK_NUMPAD9) return static_cast<int>('0' + (vkey - VK_NUMPAD0));
  switch (vkey) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_ESCAPE: return 27;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
  }
  for (auto& k : kOem)
    if (k.vkey == vkey) return shift ? k.shifted : k.plain;
  return 0;
}

bool char_to_key(char ch, UINT* vkey, bool* shift) {
  *shift = false;
  if (ch >= 'a' && ch <= 'z') return *vkey = static_cast<UINT>(ch - 'a' + 'A'), true;
  if (ch >= 'A' && ch <= 'Z') return *vkey = static_cast<UINT>(ch), *shift = true, true;
  if (ch >= '0' && ch <= '9') return *vkey = static_cast<UINT>(ch), true;
  // strchr also finds the terminating null, so without the test of ch a zero character would come
  // out as key '0' + 10.
  if (const char* p = std::strchr(kShiftedDigits, ch); p && ch) {
    *vkey = static_cast<UINT>('0' + (p - kShiftedDigits));
    *shift = true;
    return true;
  }
  switch (ch) {
    case ' ': return *vkey = VK_SPACE, true;
    // Both line ends give plain Return, which key_to_char turns back into '\r' only.
    case '\r':
    case '\n': return *vkey = VK_RETURN, true;
    case '\t': return *vkey = VK_TAB, true;
    case '\b': return *vkey = VK_BACK, true;
    case 27: return *vkey = VK_ESCAPE, true;
  }
  // Keypad keys are never the answer: '+' gives VK_OEM_PLUS with Shift, not VK_ADD.
  for (auto& k : kOem) {
    if (k.plain == ch) return *vkey = k.vkey, true;
    if (k.shifted == ch) return *vkey = k.vkey, *shift = true, true;
  }
  return false;
}

}  // namespace hb::win
