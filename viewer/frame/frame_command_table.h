// The frame's named command table: its twenty-four commands with their
// names, texts from the program's string table, and the frame's executor
// behind it. Owned by main_frame; "menu.ini" names these commands.
#pragma once

#include "commands/command_site_impl.h"

class main_frame;

class frame_command_table : public command_site_impl {
 public:
  explicit frame_command_table(main_frame& frame);
  int on_command(int id, int execute) override;
  // The frame owns the table and lives as long as its window.
  void destroy() override {}

 private:
  main_frame& frame_;
};
