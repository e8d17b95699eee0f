// The named command table that the log grid and the viewer's frame offer
// their frame: ids, names compared without case, texts from the owner's
// string table. The owner supplies the executor (on_command) and destroy.
#pragma once

#include <windows.h>

#include "base/list.h"
#include "base/string.h"
#include "interfaces/view_parts.h"

class cmd_descr {
 public:
  virtual ~cmd_descr() = default;
  int32_t id = -1;
  _string name;
  // -1: the string whose id is the command id.
  int32_t menu_text_id = -1;
  int32_t hint_id = -1;
};

void cmd_descr_free_func(cmd_descr* descr);

// Splits a command string at its first line feed into the menu text and the
// hint; a text over 1023 characters gives two empty parts.
void split_command_text(const char* text, _string& menu_text, _string& hint);

class command_site_impl : public command_site {
 public:
  command_site_impl() = default;
  command_site_impl(const command_site_impl&) = delete;
  command_site_impl& operator=(const command_site_impl&) = delete;
  virtual ~command_site_impl() = default;

  int execute(int id) override;
  int query_state(int id) override;
  int get_text(int id, char* buffer, unsigned size, int which) override;
  int find_id(const char* name) override;
  void destroy() override { delete this; }
  void set_owner(void* module) override;
  void add_command(int id, const char* name, int menu_text_id, int hint_id) override;

 protected:
  const cmd_descr* find_command(int id) const;

  _list_t<cmd_descr*, cmd_descr_free_func> commands_;
  HINSTANCE text_module_ = nullptr;
};
