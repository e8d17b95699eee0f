// The settings sheet's pages and the site dialogs: edit_host_page (the web
// and mail defaults), host_list_page (the exclusions), edit_host_dlg
// ("Policy Settings") and add_host_dlg ("Add Site"). All work on copies that
// their owner takes over on OK.
#pragma once

#include <string>

#include "colored_static.h"
#include "host_config_ctrl.h"
#include "hilighted_static.h"
#include "host_ctrl.h"
#include "interfaces/host_services.h"
#include "plugin_fw/sheets/page_impl.h"

class host_list_page;

class edit_host_page : public page_impl {
 public:
  // config is the copy edited in place; enabled the page's filtering flag.
  edit_host_page(int template_id, host_config& config, bool& enabled, bool mail_mode);
  LRESULT on_init_dialog() override;
  LRESULT on_command(WPARAM wparam) override;
  LRESULT on_help(HELPINFO* info) override;
  void on_apply() override;
  void update_enabling();

  host_config_ctrl items;
  host_list_page* exclusions = nullptr;  // the web page's

 private:
  host_config& config;
  bool& enabled;
  bool mail_mode;
};

class host_list_page : public page_impl {
 public:
  // sites: the copy; new_site: its flag; web_enabled and web_default: the
  // web page's flag and "*" copy; names: the host's site names, or null.
  host_list_page(host_list& sites, bool& new_site, const bool& web_enabled, const host_config& web_default,
                 host_site_names* names, bool attached);
  LRESULT on_init_dialog() override;
  LRESULT on_command(WPARAM wparam) override;
  LRESULT on_notify(int control_id, NMHDR* header) override;
  LRESULT on_help(HELPINFO* info) override;
  void on_apply() override;
  void update_enabling();

  host_ctrl list;

 private:
  void add_site();
  void remove_selected();
  void edit_selected();

  host_list& sites;
  bool& new_site;
  const bool& web_enabled;
  const host_config& web_default;
  host_site_names* names;
  bool attached;
};

class edit_host_dlg : public dlg_impl {
 public:
  edit_host_dlg(const host_config& config, const host_config* default_reference);
  LRESULT on_init_dialog() override;
  LRESULT on_command(WPARAM wparam) override;
  LRESULT on_help(HELPINFO* info) override;

  host_config_ctrl items;
  colored_static blue_word, gray_word;
  hilighted_static legend;

 private:
  // The four legend statics become one information box.
  void make_legend();
  const host_config* reference;
};

class add_host_dlg : public dlg_impl {
 public:
  add_host_dlg(const host_list& sites, host_site_names* names, bool attached);
  LRESULT on_init_dialog() override;
  LRESULT on_command(WPARAM wparam) override;
  LRESULT on_help(HELPINFO* info) override;
  void on_ok() override;

  // After OK: the name typed (without "http://"), and the entry listed
  // under it, if any.
  std::string name;
  host_config* found = nullptr;

 private:
  HWND field() const;
  // Completes the typed text from the combo's names when it grew.
  void complete();
  size_t typed_length = 0;
  const host_list& sites;
  host_site_names* names;
  bool attached;
};

// "Find Site": steps through the entries whose names contain the text, in
// name order, selecting each in the list; "Host not found." after the last.
class find_host_dlg : public dlg_impl {
 public:
  find_host_dlg(host_ctrl& list, const host_list& sites);
  LRESULT on_init_dialog() override;
  LRESULT on_command(WPARAM wparam) override;
  LRESULT on_help(HELPINFO* info) override;
  void on_ok() override;

 private:
  void restart();
  // Moves the dialog above or below a row it covers.
  void move_off_row(int row);
  host_ctrl& list;
  const host_list& sites;
  std::string text;  // lower case; empty while no search is under way
  std::string next_name;  // where the search goes on; empty: the first entry
  bool searching = false;
  bool exhausted = false;  // the last hit was the last entry
};
