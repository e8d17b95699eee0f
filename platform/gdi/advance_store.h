// Glyph advances and face metrics measured by earlier processes of the root,
// kept per font file, size and mode in the runtime folder: learning an
// advance means hinting the glyph, and knowing the metrics means loading the
// face, which costs far more than reading the numbers back.
#pragma once

#include <string>
#include <unordered_map>

namespace hb::gdi {

// A sized face's metrics in pixels, as the face gives them.
struct face_metrics {
  int ascent = 0, descent = 0;
  int ave_width = 0, max_width = 0;
  int strikeout_pos = 0, underline_pos = 0, underline_thickness = 0;
};

// Opens the store of one sized face and fills `out` with the advances it
// holds, and `metrics` with its metrics when it holds them whole (`found`);
// returns its descriptor for keep_advance, -1 when there is none (then
// everything is measured as before).
int open_advance_store(const std::string& font_path, int em, bool mono, std::unordered_map<char32_t, int>& out,
                       face_metrics& metrics, bool& found);
// Adds one measured advance to the store.
void keep_advance(int store, char32_t c, int advance);
// Adds the face's metrics to the store.
void keep_metrics(int store, const face_metrics& metrics);

}  // namespace hb::gdi
