// A field of the resource templates that holds either a 16-bit number
// (written 0xFFFF, number) or a NUL-terminated UTF-16 text.
#pragma once

#include <string>

#include <windows.h>

struct sz_or_ord {
  bool is_number = false;
  WORD number = 0;
  std::u16string text;

  static sz_or_ord of_number(WORD n) { return {true, n, {}}; }
  static sz_or_ord of_text(std::u16string t) { return {false, 0, std::move(t)}; }

  // A text that holds at least one character.
  bool is_text() const { return !is_number && !text.empty(); }
  // Bytes of its written form.
  DWORD size() const { return is_number ? 4 : 2 * static_cast<DWORD>(text.size() + 1); }
  bool operator==(const sz_or_ord&) const = default;
};
