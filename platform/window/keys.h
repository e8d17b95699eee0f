// The keyboard layout of the machine (US): which character a key types and
// which key types a character.
#pragma once

#include "win/user.h"

namespace hb::win {

// The character a key types with the given modifier state; 0 when none.
int key_to_char(UINT vkey, bool shift, bool ctrl, bool caps);
// The key and whether Shift is needed to type ch; false when no key types it.
bool char_to_key(char ch, UINT* vkey, bool* shift);

}  // namespace hb::win
