// The per-table cleanup settings of section "TableCustomize", edited in
// the table list; rows from the viewer's log sections that may be cleared.
#pragma once

#include <map>
#include <string>

#include "cleaner/cleaner_settings.h"
#include "dialogs/table_list.h"
#include "ui/dlg_impl.h"

class cleaner_table_dlg : public dlg_impl {
 public:
  cleaner_table_dlg();
  LRESULT on_init_dialog() override;
  void on_ok() override;
  LRESULT on_help(HELPINFO* info) override { return show_dialog_help(window, info); }

  struct table_caption_info {
    std::string table;
    std::string caption;
  };

  cleaner_settings settings;
  table_list list;
  // By caption, in byte order; an equal caption replaces the earlier entry.
  std::map<std::string, table_caption_info> tables;

 private:
  void fill_tables();
  void fill_list();
};
