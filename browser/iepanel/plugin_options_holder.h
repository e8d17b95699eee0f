// The twelve active-content switches as a column list, so that hb_cmn's
// column dialog can choose which the Active Content pane shows and in
// which order; the choice is kept in the module's .ini file.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <windows.h>

#include "interfaces/cols_description.h"
#include "log_context.h"

class plugin_options_holder : public IColsDescription {
 public:
  // ini: the file the choice is kept in (stored at destruction).
  plugin_options_holder(HINSTANCE instance, std::string ini);
  virtual ~plugin_options_holder();
  plugin_options_holder(const plugin_options_holder&) = delete;
  plugin_options_holder& operator=(const plugin_options_holder&) = delete;

  int32_t add(int32_t column_id, int32_t visible, int32_t ignored, uint32_t alignment,
              int32_t width) override;
  void clear() override;
  COLS_POSITION append(COLUMN_INFO* record) override;
  COLS_POSITION prepend(COLUMN_INFO* record) override;
  COLS_POSITION get_first() override;
  COLUMN_INFO* get_next(COLS_POSITION& position) override;
  COLUMN_INFO* get_at(COLS_POSITION position) override;
  int32_t remove(COLS_POSITION position) override;
  int32_t get_count() override;

  void add_option(int name_id, int second_text_id, int command, bool visible);
  void create_options_list();
  bool is_visible(int index) const;
  int id_at(int index) const;
  int visible_count() const;
  // The option's place among the visible ones; -1 when hidden or unknown.
  int position_of(int name_id) const;
  int second_text_of(int name_id) const;
  int command_of(int name_id) const;
  void store_configuration();
  void restore_configuration();
  void log_options();

  // The record's name as loaded; empty when there is none.
  std::string name_of(int index) const;

 private:
  HINSTANCE instance_;
  std::string ini_;
  std::vector<COLUMN_INFO*> records_;
  std::map<unsigned, unsigned> second_texts_;
  std::map<unsigned, unsigned> commands_;
  log_context trace_;
};

// The state entry an option's command sets; -1 for another command.
int option_state_index(int command);
