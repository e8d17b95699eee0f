// The layout adjustment of a dialog to its translated texts: controls grow
// to fit their texts, neighbours to the right and below move out of the
// way, columns stay aligned, group boxes keep their contents inside, and
// the dialog grows by as much as its contents grew.
#pragma once

#include <string_view>

#include "base/resources/dialog_data.h"

// How texts measure on the screen, in pixels.
class text_measurer {
 public:
  virtual ~text_measurer() = default;
  // Average character width and line height of the dialog font.
  virtual int base_x() const = 0;
  virtual int base_y() const = 0;
  // The extent of a text as DrawText with DT_CALCRECT gives it; with
  // word_break the text wraps at width_limit pixels.
  virtual SIZE measure(std::u16string_view text, bool word_break, int width_limit) = 0;
};

class dialog_layout {
 public:
  // Bounds on the moves that a malformed template could otherwise make
  // run away: nesting of moves, and moves per dialog.
  static constexpr int max_depth = 64;
  static constexpr long max_moves = 200000;

  explicit dialog_layout(_dialog_data& dialog) : dialog_(dialog) {}

  // Measures every visible control's text, new and as loaded (W, H, W0,
  // H0), then adjusts the layout.
  void measure(text_measurer& measurer);
  void adjust();

  // The moves, for one control as the changed one.
  void align_column(_dialog_item_data* item, int depth = 0);
  void push_right(_dialog_item_data* item, int depth = 0);
  void push_down(_dialog_item_data* item, int dy, int depth = 0, bool own_growth = false);

 private:
  bool budget(int depth);

  _dialog_data& dialog_;
  long moves_ = 0;
};
