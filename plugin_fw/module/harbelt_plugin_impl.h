// harbelt_plugin_impl: the default plug-in object every plug-in class of the
// framework is built on: reference count, the host pointer and the base
// command table (attach, detach, start, stop, events, identity, display
// information, settings storage). Used by the plug-in modules.
#pragma once

#include <atomic>

#include "interfaces/harbelt_core.h"
#include "interfaces/harbelt_plugin.h"
#include "interfaces/host_event_record.h"

class harbelt_plugin_impl : public harbelt_plugin {
 public:
  harbelt_plugin_impl() = default;
  harbelt_plugin_impl(const harbelt_plugin_impl&) = delete;
  harbelt_plugin_impl& operator=(const harbelt_plugin_impl&) = delete;

  ULONG add_ref() override;
  ULONG release() override;
  int command(const GUID& command_set, int code, void* data, int kind) override;
  void* query_interface(const GUID& id) override;

  virtual bool init() { return true; }
  virtual bool on_detach();
  virtual bool on_start() { return true; }
  virtual bool on_stop() { return true; }
  virtual bool on_code5(void*) { return true; }
  virtual bool reserved() { return true; }  // no command reaches it
  virtual void on_event(host_event_record*) {}
  virtual bool get_info(plugin_info_record* info);
  virtual const GUID* get_id() = 0;

  harbelt_core* get_host() const { return host; }

 protected:
  virtual ~harbelt_plugin_impl() = default;

 private:
  int settings(int code, void* data, int kind);

  harbelt_core* host = nullptr;
  // The host calls in from several threads.
  std::atomic<ULONG> references{1};
};
