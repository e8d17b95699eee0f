// The time filter's dialog: the last so many units, or a range from one
// date and time to another.
#pragma once

#include "filters/date_time_filter.h"
#include "filters/time_units.h"
#include "ui/dlg_impl.h"

class date_time_filter_dlg : public dlg_impl {
 public:
  // Both ends start at the local date and time of construction.
  date_time_filter_dlg();

  LRESULT on_init_dialog() override;
  LRESULT on_command(WPARAM wparam) override;
  LRESULT on_help(HELPINFO* info) override;
  // A to moment before the from moment is refused with a message.
  void on_ok() override;

  bool last_mode = true;
  time_period period{5, time_unit::minutes};
  date_time_parts from;
  date_time_parts to;

 private:
  void apply_mode(bool last);
  void read_period();
};
