// Glyph advances measured by earlier processes of the root, kept per font
// file, size and mode in the runtime folder: learning an advance means
// hinting the glyph, which costs far more than reading the number back.
#pragma once

#include <string>
#include <unordered_map>

namespace hb::gdi {

// Opens the store of one sized face and fills `out` with the advances it
// holds; returns its descriptor for keep_advance, -1 when there is none
// (then everything is measured as before).
int open_advance_store(const std::string& font_path, int em, bool mono, std::unordered_map<char32_t, int>& out);
// Adds one measured advance to the store.
void keep_advance(int store, char32_t c, int advance);

}  // namespace hb::gdi
