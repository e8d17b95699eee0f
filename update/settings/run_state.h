// The state of one update run that its steps share: the mode, the switches
// of the command line and the "Debug" flags of the settings file. The run
// entry fills it; detection, downloads and the file queue read it.
#pragma once

#include <string>

struct debug_flags {
  bool disable_file_copy = false;
  bool disable_file_download = false;
  bool disable_reboot = false;
  bool disable_time_check = false;
  bool popup_debug_message = false;
  bool force_resume = false;
};

struct run_state {
  int mode = 0;
  // The one application "/update:" names; empty for all.
  std::string app_to_update;
  bool invisible = false;
  bool no_dial = false;
  bool no_net_check = false;
  bool corporate = false;
  bool corporate_client = false;
  bool reload_needed = false;
  bool restart_needed = false;
  bool files_copied = false;
  // The wizard was ended with its Cancel button (or "No" on the restore page).
  bool cancelled = false;
  // "qupdate.log" was moved aside for this run: a second move would put
  // the run's first lines where the previous run's log was kept.
  bool trace_started = false;
  std::string description_name;
  // Why the run failed, where its error list does not say it (the
  // unattended corporate update tells the event log instead).
  std::string failure;
  debug_flags debug;
};

// The one run state of this module.
run_state& current_run();
