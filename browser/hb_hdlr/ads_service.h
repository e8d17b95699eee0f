// What the plug-in manager asks of the banner blocker: its three switches
// and its dialogs. Bound to the banner blocker's service interface by the
// plug-in object; tests give their own.
#pragma once

#include <windows.h>

#include "interfaces/ads_int.h"

class ads_service {
 public:
  virtual ~ads_service() = default;
  virtual bool get_ad_block() = 0;
  virtual bool get_string_block() = 0;
  virtual bool get_size_block() = 0;
  virtual void set_ad_block(bool on) = 0;
  virtual void set_string_block(bool on) = 0;
  virtual void set_size_block(bool on) = 0;
  virtual void commit() = 0;
  virtual void open_dialog(HWND parent) = 0;
  virtual void open_sizes_dialog(HWND parent) = 0;
  virtual void open_trusted_sites_dialog(HWND parent) = 0;
  virtual void add_trusted_server(const char* host) = 0;
};

// The banner blocker's own service interface behind the manager's questions.
class ads_int2_binding : public ads_service {
 public:
  explicit ads_int2_binding(ads_int2* service) : service_(service) {}
  bool get_ad_block() override { return service_->get_ad_block() != 0; }
  bool get_string_block() override { return service_->get_string_block() != 0; }
  bool get_size_block() override { return service_->get_size_block() != 0; }
  void set_ad_block(bool on) override { service_->set_ad_block(on); }
  void set_string_block(bool on) override { service_->set_string_block(on); }
  void set_size_block(bool on) override { service_->set_size_block(on); }
  void commit() override { service_->commit(); }
  void open_dialog(HWND parent) override { service_->open_dialog(parent); }
  void open_sizes_dialog(HWND parent) override { service_->open_sizes_dialog(parent); }
  void open_trusted_sites_dialog(HWND parent) override { service_->open_trusted_sites_dialog(parent); }
  void add_trusted_server(const char* host) override { service_->add_trusted_server(host); }

 private:
  ads_int2* service_;
};
