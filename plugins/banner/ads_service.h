// ads_service: the banner blocker's ads_int2, over the plug-in object's
// settings; it has no state of its own. ads_view hands it out.
#pragma once

#include "interfaces/ads_int.h"

class ads_view;

class ads_service : public ads_int2 {
 public:
  explicit ads_service(ads_view& plugin) : plugin(plugin) {}
  ads_service(const ads_service&) = delete;
  ads_service& operator=(const ads_service&) = delete;

  int reset_to_defaults() override;
  int add_keyword(const char* keyword) override;
  int add_size(uint32_t width, uint32_t height) override;
  int add_trusted_server(const char* server) override;
  bool is_trusted_server(const char* server) override;
  int set_string_block(int on) override;
  int set_size_block(int on) override;
  int set_ad_block(int on) override;
  int get_string_block() override;
  int get_size_block() override;
  int get_ad_block() override;
  int open_dialog(HWND parent) override;
  int open_sizes_dialog(HWND parent) override;
  int open_trusted_sites_dialog(HWND parent) override;
  int commit() override;
  void set_storage_load(int on) override;

 private:
  // Asked, shown and, on OK, made effective: clear, apply, store; 1 for OK.
  int run_dialog(HWND parent, int (ads_view::*show)(HWND));

  ads_view& plugin;
};
